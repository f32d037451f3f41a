#!/bin/sh
# The computer's first reply in the browser's page as a player sees it, from
# the key to the reply on the screen in headless Chromium, or in the engine
# that LUKURUUTU_BROWSER names (page built in $2),
# beside the Linux build's first move (built in $1): five rounds each,
# interleaved, a new page and a new deal each round. Prints the medians and
# their ratio; a report, not a check (the page's timing moves with the load
# of a shared machine; scripts/browser-instructions.sh is the check).
set -eu
rounds=${3:-5}
web=$(realpath "$2")
modules=$(realpath "${LUKURUUTU_NODE_MODULES:-build-node/node_modules}")
times=$(mktemp)
trap 'rm -f "$times"' EXIT
for round in $(seq "$rounds"); do
  "$1/bench/first_move_timing" 1 "$round" | awk '{ print "linux", $4 }' >> "$times"
  node bench/page_first_reply.mjs tests/support/web/driver.mjs "$modules" "$web/lukuruutu.html" 1 |
    sed 's/^/page /' >> "$times"
done
[ "$(grep -c '^page [0-9]' "$times")" -eq "$rounds" ] || { echo "the page did not reply in every round"; exit 1; }
sort -k1,1 -k2,2n "$times" | awk -v engine="${LUKURUUTU_BROWSER:-chromium}" '
  { ms[$1, ++n[$1]] = $2 }
  function median(side,   k) { k = n[side]; return k % 2 ? ms[side, (k + 1) / 2] : (ms[side, k / 2] + ms[side, k / 2 + 1]) / 2 }
  END {
    printf "first reply in the page (%s, key to screen): %.0f ms; Linux first move %.0f ms; ratio %.2f (medians of %d)\n",
      engine, median("page"), median("linux"), median("page") / median("linux"), n["page"]
  }'
