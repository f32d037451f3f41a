#!/bin/sh
# Builds lukuruutu and runs every test and check, in named steps; CI runs
# exactly this. The steps are declared in scripts/steps.sh and run as the
# tests of a CTest project (tests/steps/, configured in build-steps/), as
# many at once as the machine has cores, each with its output in a log of
# its own (build-logs/STEP.log), shown whole when it fails. The builds that
# several steps share are made once, before the steps that need them. What
# times the program against itself (the Windows and the browser's builds
# against Linux, the page's timed cases) runs after them, on its own. With
# names it runs those steps (a step's name, its group's, as "web", or a
# label, as "quick") with the builds they need; --list names them. Any
# failing step fails the run, which ends by naming each with the lines of
# its log that say where.
#
# Nothing outside the work tree's ignored build folders is changed, except
# packages installed when run as root: temporary files, tmux's sockets and
# Wine's prefix live in a scratch folder of the run's own (build-scratch/),
# HOME points there too, and it is removed after a passing run. The run
# checks at its end that it added or changed no file outside the build
# folders. Stopped (Ctrl+C, SIGTERM), it ends every process that it started.
set -eu
cd "$(dirname "$0")/.."

if [ "${1-}" = --list ]; then exec sh scripts/steps.sh --list; fi
# How many steps run at once: one for each core; LUKURUUTU_TEST_JOBS sets
# it (1 runs the steps one after another).
at_once=${LUKURUUTU_TEST_JOBS:-$(nproc)}
case $at_once in
  '' | *[!0-9]* | 0*) echo "LUKURUUTU_TEST_JOBS is how many steps run at once, a number from 1 up, not '$at_once'" >&2 && exit 2 ;;
esac
# "NAME TIMED GROUP" of each chosen step.
chosen=$(sh scripts/steps.sh --select "$@")
names_of() { echo "$chosen" | awk -v timed="$1" '$2 == timed { print $1 }'; }

# The work tree as the run found it: every file outside .git and the build
# folders, with its checksum.
tree_files() { find . \( -path ./.git -o -path './build*' \) -prune -o -type f -print | sort | xargs -r cksum; }
before=$(tree_files)

scratch="$PWD/build-scratch"
logs="$PWD/build-logs"
rm -rf "$scratch" "$logs"
mkdir -p "$scratch/home" "$logs"
export TMPDIR="$scratch" TMUX_TMPDIR="$scratch" HOME="$scratch/home"
unset TMUX
# Every process of the run inherits this mark, daemons too (tmux's server,
# Wine's, a browser's display), so that a stopped run can find them all.
export LUKURUUTU_RUN="$scratch" LUKURUUTU_LOGS="$logs"
# Wine gets a prefix of its own in the scratch folder; with the menu builder
# off it writes nothing under HOME either.
WINEPREFIX="$scratch/wine"
WINEDEBUG=-all
WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

# (The commands that look for them carry no mark, so as not to find themselves.)
marked() (
  unset LUKURUUTU_RUN
  grep -lsxzF "LUKURUUTU_RUN=$scratch" /proc/[0-9]*/environ | cut -d/ -f3 | grep -vx "$$" || true
)
end_marked() {   # the run's processes, asked to end, then after 3 s made to
  for signal in TERM KILL KILL; do
    left=$(marked)
    [ -n "$left" ] || break
    # shellcheck disable=SC2086
    kill -s "$signal" $left 2>/dev/null || true
    waited=0
    while [ -n "$(marked)" ] && [ "$waited" -lt 15 ]; do sleep 0.2 && waited=$((waited + 1)); done
  done
  if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
}
ctest_pid=""
stopped() {
  trap - INT TERM
  printf '\n==== stopped: ending the run'"'"'s processes\n' >&2
  [ -z "$ctest_pid" ] || kill -s KILL "$ctest_pid" 2>/dev/null || true
  end_marked
  rm -rf "$scratch"
  exit "$1"
}
trap 'stopped 130' INT
trap 'stopped 143' TERM

# shellcheck disable=SC2046
scripts/install-test-tools.sh $(names_of no) $(names_of yes)

cmake -S tests/steps -B build-steps >/dev/null
# run_steps NAMES CTEST-OPTION...: ctest in the background, so that a signal
# to this script is taken at once. Its status: 0 when all passed.
run_steps() {
  pattern="^($(echo "$1" | tr '\n' '|' | sed 's/|$//'))\$"
  shift
  ctest --test-dir build-steps --output-on-failure --no-label-summary --no-tests=error -R "$pattern" "$@" &
  ctest_pid=$!
  ctest_status=0
  wait "$ctest_pid" || ctest_status=$?
  ctest_pid=""
  failed_steps="$failed_steps $(sed 's/^[0-9]*://' build-steps/Testing/Temporary/LastTestsFailed.log 2>/dev/null || true)"
  return "$ctest_status"
}

started=$(date +%s)
run_status=0
failed_steps=""
# (Chosen alone, the timed steps set up their builds in their own pass.)
setups="--fixture-exclude-any ."   # (any fixture: "." matches every name)
if [ -n "$(names_of no)" ]; then run_steps "$(names_of no)" -j "$at_once" || run_status=$?; else setups=""; fi
# The timed steps of each group whose other steps all passed, on their own,
# with nothing being built or set up beside them.
timed=""
for name in $(names_of yes); do
  group=$(echo "$chosen" | awk -v name="$name" '$1 == name { print $3 }')
  group_failed=no
  for failed in $failed_steps; do
    if echo "$chosen" | awk -v name="$failed" -v group="$group" '$1 == name && $3 == group { found = 1 } END { exit !found }'; then
      group_failed=yes
    fi
  done
  [ "$group_failed" = yes ] || timed="$timed $name"
done
if [ -n "$timed" ]; then
  printf '\n==== the timed steps, after the rest\n'
  # shellcheck disable=SC2086
  run_steps "$(echo "$timed" | tr ' ' '\n' | grep .)" -j "$at_once" $setups || run_status=$?
  for name in $timed; do printf '\n==== %s:\n' "$name" && cat "$logs/$name.log"; done
fi
end_marked

# A long run's output is often read from its end: the end names what failed,
# each failing step with the lines of its log that tell where.
failures() {
  for step in $failed_steps; do
    printf '\n%s:\n' "$step"
    if [ ! -e "$logs/$step.log" ]; then echo "(no log: it did not start)" && continue; fi
    lines=$(grep -E -A3 -e ': Failure$' -e '^\[  FAILED  \] [A-Z]' -e ': FAILED \(status' -e '\*\*\*Failed' \
      -e '^the .* (left|warned)' "$logs/$step.log" | head -60 || true)
    if [ -n "$lines" ]; then echo "$lines"; else echo "(the end of its log)" && tail -n 10 "$logs/$step.log"; fi
  done
}
[ "$run_status" -eq 0 ] || {
  printf '\n==== failed: the logs are in %s\n' "$logs"
  failures
  exit 1
}

if [ "$(tree_files)" != "$before" ]; then
  echo "the run added or changed files in the work tree:"
  printf '%s\n' "$before" > "$scratch/before"
  tree_files | diff "$scratch/before" - || true
  exit 1
fi
rm -rf "$scratch"
printf '\n==== all passed (%s) in %d s\n' "${*:-every step}" $(($(date +%s) - started))
