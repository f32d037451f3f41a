#!/bin/sh
# Builds lukuruutu and runs every test: the optimised build, and a build with
# AddressSanitizer and UndefinedBehaviorSanitizer. CI runs exactly this.
set -eu
cd "$(dirname "$0")/.."
scripts/install-test-tools.sh

jobs=$(nproc)
step() { printf '\n==== %s\n' "$*"; }

step "optimised build and tests"
cmake -S . -B build -DLUKURUUTU_WERROR=ON -DLUKURUUTU_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j 2

step "sanitizer build and tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUKURUUTU_SANITIZE=ON -DLUKURUUTU_WERROR=ON \
  -DLUKURUUTU_TESTS=ON
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j 2

step "all tests passed"
