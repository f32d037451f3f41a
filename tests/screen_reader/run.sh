#!/bin/sh
# The board's view played by ear: Orca and Firefox ESR on a virtual display,
# in a D-Bus session of their own (orca_game.py says what it plays). All it
# makes is in a scratch folder under TMPDIR, removed after a passing run and
# kept, with the logs of Orca, Firefox and the display, after a failing one.
# tests/screen_reader/run.sh PAGE.html
set -eu
[ $# -eq 1 ] || { echo "usage: $0 PAGE.html" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/screen-reader.XXXXXX")
played=0
# The test keeps its own time; the session's end is this one's backstop.
timeout -k 10 300 dbus-run-session -- /usr/bin/python3 "$here/orca_game.py" "$1" "$scratch" || played=$?
if [ "$played" -eq 0 ]; then
  rm -rf "$scratch"
else
  echo "the screen reader's logs are in $scratch" >&2
fi
exit "$played"
