#!/bin/sh
# Times the computer's first move on the eight benchmark deals in the Linux
# build ($1) and another build ($2): the Windows build under Wine, or the
# browser's build in Node. Side by side, five rounds each, interleaved;
# checks that both choose the same columns through the same number of
# MoveNodes, and prints the ratio of the medians. Fails when the other build
# is slower than the limit ($3; by default 1.25 for Windows, where the build
# meets 1.1 when the machine is quiet, and 2.5 for the browser's). The
# browser's build runs at 1.3 to 1.7 times the Linux build's time, as the
# machine's load comes and goes, so its limit only catches a gross loss such
# as an unoptimised build; scripts/browser-instructions.sh, whose counts do
# not move with the load, catches the smaller ones.
set -eu
linux=$1/bench/first_move_timing
if [ -e "$2/bench/first_move_timing.exe" ]; then
  other="wine $2/bench/first_move_timing.exe"
  name=Windows
  what="Windows build under Wine"
  limit=${3:-1.25}
else
  # Node 20 would fetch the program's WebAssembly, which only a browser can.
  other="node --no-experimental-fetch $2/bench/first_move_timing.js"
  name=browser
  what="browser's build in Node"
  limit=${3:-2.5}
fi
times=$(mktemp)
trap 'rm -f "$times"' EXIT
for _ in 1 2 3 4 5; do
  "$linux" 3 | sed 's/^/linux /' >> "$times"
  $other 3 | tr -d '\r' | sed 's/^/other /' >> "$times"
done
awk -v limit="$limit" -v name="$name" -v what="$what" '
  function median(side, deal,   i, j, n, t, v) {
    n = count[side, deal]
    for (i = 1; i <= n; ++i) v[i] = ms[side, deal, i]
    for (i = 2; i <= n; ++i)
      for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { n = ++count[$1, $2]; ms[$1, $2, n] = $5; move[$1, $2] = $3 " " $4 }
  END {
    for (deal = 1; deal <= 8; ++deal) {
      if (move["linux", deal] != move["other", deal]) {
        printf "deal %d: Linux chose %s, %s %s (column, nodes)\n", deal, move["linux", deal], name, move["other", deal]
        bad = 1
      }
      l = median("linux", deal)
      w = median("other", deal)
      ratio[deal] = w / l
      printf "deal %d: column, nodes %s; Linux %.0f ms, %s %.0f ms, ratio %.3f\n", deal, move["linux", deal], l, name, w, w / l
    }
    for (i = 2; i <= 8; ++i)
      for (j = i; j > 1 && ratio[j - 1] > ratio[j]; --j) { t = ratio[j]; ratio[j] = ratio[j - 1]; ratio[j - 1] = t }
    middle = (ratio[4] + ratio[5]) / 2
    printf "first move, %s against Linux: median ratio %.3f\n", what, middle
    if (bad || middle > limit) exit 1
  }' "$times"
