#!/bin/sh
# Builds lukuruutu and runs every test and check: the README's build-and-play
# command with no test libraries, the tests in the optimised build and under
# AddressSanitizer with UndefinedBehaviorSanitizer, the soak, the Windows
# build under Wine (its tests, the game end to end, its speed, its zip), the
# key decoder's fuzz target, a scripted game under valgrind, formatting,
# clang-tidy, the manual page and the Debian package. CI runs exactly this.
# Any failing step fails the whole run; nothing outside the work tree's
# ignored build folders is changed, except packages installed when run as root.
set -eu
cd "$(dirname "$0")/.."
scripts/install-test-tools.sh

jobs=$(nproc)
step() { printf '\n==== %s\n' "$*"; }

step "the build-and-play command, with nothing but a compiler and CMake"
cmake -S . -B build-play -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build build-play -j "$jobs"
printf '\033123456789' | build-play/lukuruutu >/dev/null

step "optimised build and tests"
cmake -S . -B build -DLUKURUUTU_WERROR=ON -DLUKURUUTU_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j 2 -LE soak

step "sanitizer build and tests"
# Assertions stay on here: no NDEBUG.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" \
  -DLUKURUUTU_SANITIZE=ON -DLUKURUUTU_WERROR=ON -DLUKURUUTU_TESTS=ON
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j 2 -LE soak

step "soak: random games for a minute"
ctest --test-dir build --output-on-failure -L soak

step "the Windows build: its tests under Wine, the game in tmux under Wine, its speed, its zip"
# A Wine prefix of its own, thrown away afterwards: the user's is never used,
# and with the menu builder off nothing is written under $HOME either.
WINEPREFIX=$(mktemp -d /tmp/lukuruutu-wine-XXXXXX)
WINEDEBUG=-all
WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake -DLUKURUUTU_TESTS=ON -DLUKURUUTU_WERROR=ON \
  >/dev/null
cmake --build build-windows -j "$jobs"
ctest --test-dir build-windows --output-on-failure
# The end-to-end tests that do not rest on POSIX terminal modes or signals:
# Wine's console keeps those to itself, and the key-event table covers them.
LUKURUUTU_PROGRAM="wine $PWD/build-windows/lukuruutu.exe" build/tests/lukuruutu_terminal_tests --gtest_brief=1 \
  --gtest_filter='Terminal.FirstScreen*:Terminal.Narrow*:Terminal.EndOfPipedInput*:Pipes.EndOfInput*:Pipes.Scripted*:Play.*:CommandLine.*'
scripts/compare-first-move.sh build build-windows
(cd build-windows && cpack >/dev/null)
cmake -E tar tf build-windows/lukuruutu-*-windows-x86_64.zip | sort | tr '\n' ' ' > build-windows/zip-contents
[ "$(cat build-windows/zip-contents)" = "LICENSE.txt README.txt lukuruutu.exe " ] ||
  { echo "the zip holds: $(cat build-windows/zip-contents)"; exit 1; }
wineserver -k 2>/dev/null || true

step "fuzzing the key decoder"
scripts/fuzz.sh 45

step "a scripted game under valgrind"
printf '1234\033123456789' | valgrind -q --error-exitcode=9 --leak-check=full \
  --errors-for-leak-kinds=definite,indirect,possible build/lukuruutu >/dev/null

step "formatting and clang-tidy"
clang-format --dry-run -Werror $(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'fuzz/*.cpp')
clang-tidy -p build --quiet $(git ls-files 'src/*.cpp' ':!src/*_windows.cpp')

step "manual page"
mandoc -T lint -W warning man/lukuruutu.6

step "Debian package"
scripts/check-package.sh build

step "the work tree holds nothing the tests left behind"
left=$(git status --porcelain --untracked-files=all)
[ -z "$left" ] || { echo "left in the work tree:"; echo "$left"; exit 1; }

step "all tests and checks passed"
