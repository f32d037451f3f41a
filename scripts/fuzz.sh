#!/bin/sh
# Fuzzes the key decoder for $1 seconds (default 45) in a clang build with
# its assertions on. A crash fails the run: the crashing input is printed and
# kept in a folder under TMPDIR (or /tmp), never in the work tree. The seed corpus is
# replayed first, so that a seed that crashes fails too.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-45}

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DLUKURUUTU_FUZZ=ON -DLUKURUUTU_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target key_decoder_fuzz >/dev/null

findings=$(mktemp -d "${TMPDIR:-/tmp}/lukuruutu-fuzz-XXXXXX")
corpus="$findings/corpus"
mkdir "$corpus"
fuzzer=build-fuzz/fuzz/key_decoder_fuzz
status=0
"$fuzzer" -runs=0 -artifact_prefix="$findings/" fuzz/corpus >"$findings/log" 2>&1 &&
  "$fuzzer" -max_total_time="$seconds" -max_len=64 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" fuzz/corpus >"$findings/log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 30 "$findings/log"
  for input in "$findings"/crash-* "$findings"/leak-* "$findings"/timeout-* "$findings"/oom-*; do
    [ -e "$input" ] || continue
    echo "crashing input, kept in $input:"
    od -A d -t x1 "$input"
  done
  echo "fuzzing failed (status $status); the log is $findings/log"
  exit 1
fi
grep -E "^(stat::number_of_executed_units|Done)" "$findings/log" || true
rm -rf "$findings"
