#!/bin/sh
# Builds lukuruutu and runs every test and check: the tests in the optimised
# build and under AddressSanitizer with UndefinedBehaviorSanitizer, the soak,
# the key decoder's fuzz target, a scripted game under valgrind, formatting,
# clang-tidy, the manual page and the Debian package. CI runs exactly this.
set -eu
cd "$(dirname "$0")/.."
scripts/install-test-tools.sh

jobs=$(nproc)
step() { printf '\n==== %s\n' "$*"; }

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

step "fuzzing the key decoder"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DLUKURUUTU_FUZZ=ON -DLUKURUUTU_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target key_decoder_fuzz
corpus=$(mktemp -d)
build-fuzz/fuzz/key_decoder_fuzz -max_total_time=45 -max_len=64 -print_final_stats=1 "$corpus" fuzz/corpus 2>&1 |
  grep -E "^(stat::number_of_executed_units|Done|INFO: Seed)" || true
rm -rf "$corpus"
build-fuzz/fuzz/key_decoder_fuzz -runs=0 fuzz/corpus >/dev/null 2>&1

step "a scripted game under valgrind"
printf '1234\033123456789' | valgrind -q --error-exitcode=9 --leak-check=full \
  --errors-for-leak-kinds=definite,indirect,possible build/lukuruutu >/dev/null

step "formatting and clang-tidy"
clang-format --dry-run -Werror $(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'fuzz/*.cpp')
clang-tidy -p build --quiet $(git ls-files 'src/*.cpp') 2>/dev/null

step "manual page"
mandoc -T lint -W warning man/lukuruutu.6

step "Debian package"
scripts/check-package.sh build

step "all tests and checks passed"
