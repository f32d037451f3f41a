#!/bin/sh
# Times the computer's first move on the eight benchmark deals in the Linux
# build ($1) and the Windows build under Wine ($2), side by side, three
# rounds each, interleaved; checks that both choose the same columns through
# the same number of MoveNodes, and prints the ratio of the medians. Fails
# when the Windows build is slower than the limit ($3, default 1.25: the
# machines these run on are shared and noisy; the build meets 1.1 when quiet).
set -eu
linux=$1/bench/first_move_timing
windows=$2/bench/first_move_timing.exe
limit=${3:-1.25}
times=$(mktemp)
trap 'rm -f "$times"' EXIT
for round in 1 2 3; do
  "$linux" 3 | sed 's/^/linux /' >> "$times"
  wine "$windows" 3 | tr -d '\r' | sed 's/^/windows /' >> "$times"
done
awk -v limit="$limit" '
  function median(a, b, c) { return a < b ? (b < c ? b : (a < c ? c : a)) : (a < c ? a : (b < c ? c : b)) }
  { n = ++count[$1, $2]; ms[$1, $2, n] = $5; move[$1, $2] = $3 " " $4 }
  END {
    for (deal = 1; deal <= 8; ++deal) {
      if (move["linux", deal] != move["windows", deal]) {
        printf "deal %d: Linux chose %s, Windows %s (column, nodes)\n", deal, move["linux", deal], move["windows", deal]
        bad = 1
      }
      l = median(ms["linux", deal, 1], ms["linux", deal, 2], ms["linux", deal, 3])
      w = median(ms["windows", deal, 1], ms["windows", deal, 2], ms["windows", deal, 3])
      ratio[deal] = w / l
      printf "deal %d: column, nodes %s; Linux %.0f ms, Windows %.0f ms, ratio %.3f\n", deal, move["linux", deal], l, w, w / l
    }
    for (i = 2; i <= 8; ++i)
      for (j = i; j > 1 && ratio[j - 1] > ratio[j]; --j) { t = ratio[j]; ratio[j] = ratio[j - 1]; ratio[j - 1] = t }
    middle = (ratio[4] + ratio[5]) / 2
    printf "first move, Windows build under Wine against Linux: median ratio %.3f\n", middle
    if (bad || middle > limit) exit 1
  }' "$times"
