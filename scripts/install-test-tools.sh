#!/bin/sh
# Installs, from Debian's packages, whatever the named steps of the test
# command need that this machine lacks, but only when run as root (as CI
# is); otherwise names the packages and the command that installs them, and
# fails. Installs nothing when everything is there.
# scripts/install-test-tools.sh [--missing] STEP...: with --missing, only
# names what is missing, one package a line.
set -eu

dry=no
if [ "${1-}" = --missing ]; then dry=yes && shift; fi
missing=""
need() {   # need COMMAND-OR-FILE PACKAGE
  case "$1" in
    /*) [ -e "$1" ] || missing="$missing $2" ;;
    *) command -v "$1" >/dev/null 2>&1 || missing="$missing $2" ;;
  esac
}
need cmake cmake
need g++ g++
need make make
# What the steps need, beyond the compiler and CMake that every build does:
# each step declares its own in scripts/steps.sh. libFuzzer's runtime, in a
# package named for clang's major version, is looked for once clang is there.
fuzzer=no
pairs=$(sh "$(dirname "$0")/steps.sh" --needs "$@")
for pair in $pairs; do
  case $pair in
    libfuzzer=*) fuzzer=yes ;;
    *) need "${pair%%=*}" "${pair#*=}" ;;
  esac
done

install() {
  [ -z "$missing" ] && return 0
  # shellcheck disable=SC2086
  if [ "$dry" = yes ]; then printf '%s\n' $missing | sort -u && return 0; fi
  # shellcheck disable=SC2086
  missing=" $(printf '%s\n' $missing | sort -u | tr '\n' ' ' | sed 's/ $//')"
  if [ "$(id -u)" -ne 0 ]; then
    echo "The tests need packages this machine lacks. Install them (as root) with:" >&2
    echo "  apt-get install -y --no-install-recommends$missing" >&2
    exit 1
  fi
  echo "installing:$missing"
  [ -n "${updated-}" ] || apt-get update -qq
  updated=yes
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
  missing=""
}
install

[ "$fuzzer" = yes ] && [ "$dry" = no ] || exit 0
probe=$(mktemp -d)
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/fuzz.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/fuzz.cpp" -o "$probe/fuzz" 2>/dev/null; then
  major=$(clang++ -dumpversion | cut -d. -f1)
  missing=" libclang-rt-$major-dev"
fi
rm -rf "$probe"
install
