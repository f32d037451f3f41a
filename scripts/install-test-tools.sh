#!/bin/sh
# Installs, from Debian's packages, whatever the tests need that this machine
# lacks, but only when run as root (as CI is); otherwise names the packages
# and the command that installs them, and fails. Installs nothing when
# everything is there.
set -eu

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
need tmux tmux
need addr2line binutils
need /usr/include/gtest/gtest.h libgtest-dev
need /usr/include/benchmark/benchmark.h libbenchmark-dev
need clang++ clang
need valgrind valgrind
need clang-format clang-format
need clang-tidy clang-tidy
need mandoc mandoc
need dpkg-deb dpkg
need dpkg-shlibdeps dpkg-dev
need lintian lintian
need man man-db
need gzip gzip
need x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64
need /usr/src/googletest/CMakeLists.txt googletest
need wine wine
need /usr/lib/wine/wine64 wine64
need em++ emscripten
need node nodejs
need npm npm
need chromium chromium
need /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf fonts-dejavu-core

need dpkg-buildflags dpkg-dev
need callgrind_annotate valgrind

install() {
  [ -z "$missing" ] && return 0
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

# libFuzzer's runtime comes in a package named for clang's major version.
probe=$(mktemp -d)
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/fuzz.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/fuzz.cpp" -o "$probe/fuzz" 2>/dev/null; then
  major=$(clang++ -dumpversion | cut -d. -f1)
  missing=" libclang-rt-$major-dev"
fi
rm -rf "$probe"
install
