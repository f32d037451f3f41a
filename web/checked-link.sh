#!/bin/sh
# Runs one link of the browser's build (the command is the arguments) and
# fails it when ASYNCIFY's key-wait list names a function that the link does
# not have: Binaryen only warns of that, and the page would then die at its
# first key wait. A failed link leaves no output behind, so that the next
# build links again.
set -u
log=$("$@" 2>&1)
status=$?
[ -z "$log" ] || printf '%s\n' "$log" >&2
case $log in
  *"non-matching pattern"*)
    echo "the key-wait list in web/CMakeLists.txt names a function that is not in this build: rename it there too" >&2
    [ "$status" -ne 0 ] || status=1
    ;;
esac
if [ "$status" -ne 0 ]; then
  output=""
  previous=""
  for argument in "$@"; do
    [ "$previous" = -o ] && output=$argument
    previous=$argument
  done
  [ -z "$output" ] || rm -f "$output"
fi
exit "$status"
