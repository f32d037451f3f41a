#!/bin/sh
# Counts the instructions of the browser's build's first move of deal 3 per
# leaf (candidate scored at the deepest ply), under valgrind's callgrind in
# Node, from the build folder $1. V8 runs the search in its optimised code
# from the start (--no-liftoff) and compiles on the program's own thread
# (--single-threaded), so the count does not move with the machine's load.
# Callgrind cannot single out a function that V8 compiled, so the program
# is counted twice, once with one first move and once with two: the
# difference is one move. Fails above $2 instructions a leaf (default 41.4, 5 % above the 39.4 measured).
set -eu
build=$1
limit=${2:-41.4}
timing="$build/bench/first_move_timing.js"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Node 20 would fetch the program's WebAssembly, which only a browser can.
node="node --no-experimental-fetch --no-liftoff --single-threaded"
# shellcheck disable=SC2086 # $node is the command and its options
leaves=$($node "$timing" --leaves 3)
for moves in 1 2; do
  # shellcheck disable=SC2086
  (valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.$moves" $node "$timing" "$moves" 3 0 \
     >"$out/move.$moves" 2>"$out/valgrind.$moves" &&
   callgrind_annotate "$out/callgrind.$moves" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }' \
     >"$out/count.$moves") &
done
wait
for moves in 1 2; do
  [ -s "$out/count.$moves" ] || { echo "no count for $moves moves:"; cat "$out/valgrind.$moves"; exit 1; }
done
awk -v leaves="$leaves" -v limit="$limit" '
  FNR == 1 { count[++n] = $1 + 0 }
  END {
    move = count[2] - count[1]
    printf "first move of deal 3 in the browser'\''s build (Node, optimised code): %d leaves, %.0f instructions, %.1f a leaf (limit %s)\n",
      leaves, move, move / leaves, limit
    exit move / leaves > limit
  }' "$out/count.1" "$out/count.2"
