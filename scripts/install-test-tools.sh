#!/bin/sh
# Installs, from Debian's packages, whatever the named steps of the test
# command need that this machine lacks, but only when run as root (as CI
# is); otherwise names the packages and the command that installs them, and
# fails. Installs nothing when everything is there.
# scripts/install-test-tools.sh STEP...
set -eu

missing=""
need() {   # need COMMAND-OR-FILE PACKAGE
  case "$1" in
    /*) [ -e "$1" ] || missing="$missing $2" ;;
    *) command -v "$1" >/dev/null 2>&1 || missing="$missing $2" ;;
  esac
}
# What a step needs, beyond the compiler and CMake that every build does.
tests() {   # the tests' build and the end-to-end tests' terminal
  need /usr/include/gtest/gtest.h libgtest-dev
  need /usr/include/benchmark/benchmark.h libbenchmark-dev
  need tmux tmux
  need addr2line binutils
}
windows() {
  need x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64
  need /usr/src/googletest/CMakeLists.txt googletest
  need zip zip
  need unzip unzip
}
web() {
  need em++ emscripten
  need node nodejs
  need npm npm
  need /usr/src/googletest/CMakeLists.txt googletest
}
needs() {   # needs STEP
  case $1 in
    play) ;;
    unit | sanitizers | soak) tests ;;
    windows) tests; windows; need wine wine; need /usr/lib/wine/wine64 wine64 ;;
    web)
      tests; web; need chromium chromium; need firefox-esr firefox-esr; need valgrind valgrind
      need WebKitWebDriver webkit2gtk-driver; need Xvfb xvfb
      need callgrind_annotate valgrind
      need /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf fonts-dejavu-core ;;
    fuzz) need clang++ clang ;;
    valgrind) tests; need valgrind valgrind ;;
    format) need clang-format clang-format; need node nodejs; need npm npm; need shellcheck shellcheck; need pyflakes3 pyflakes3 ;;
    tidy) tests; windows; web; need clang-tidy clang-tidy ;;
    manual) need mandoc mandoc ;;
    flags) need dpkg-buildflags dpkg-dev ;;
    package)
      tests; need dpkg-deb dpkg; need dpkg-shlibdeps dpkg-dev; need lintian lintian; need man man-db; need gzip gzip ;;
    instructions) tests; need dpkg-buildflags dpkg-dev; need valgrind valgrind; need callgrind_annotate valgrind ;;
    release) windows; web; need git git; need dpkg-deb dpkg; need dpkg-shlibdeps dpkg-dev; need sha256sum coreutils ;;
  esac
}
need cmake cmake
need g++ g++
need make make
for step in "$@"; do needs "$step"; done

install() {
  [ -z "$missing" ] && return 0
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

# libFuzzer's runtime comes in a package named for clang's major version.
case " $* " in *" fuzz "*) ;; *) exit 0 ;; esac
probe=$(mktemp -d)
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/fuzz.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/fuzz.cpp" -o "$probe/fuzz" 2>/dev/null; then
  major=$(clang++ -dumpversion | cut -d. -f1)
  missing=" libclang-rt-$major-dev"
fi
rm -rf "$probe"
install
