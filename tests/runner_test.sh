#!/bin/sh
# The test command itself, in a tree of its own that holds the command and
# steps planted to fail: a step whose middle command fails, run under sh and
# under bash; a step that outlives its time limit; a run stopped by SIGTERM
# and by SIGINT while a step has processes running in its group, out of it,
# deaf to SIGTERM, and a tmux server; a bad job count; a step's packages
# taken from its declaration. No build of the game is made.
set -eu
cd "$(dirname "$0")/.."
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/tests/steps"
cp scripts/test.sh scripts/install-test-tools.sh scripts/step-table.sh "$tree/scripts/"
cp tests/steps/CMakeLists.txt "$tree/tests/steps/"
cat >"$tree/scripts/steps.sh" <<'STEPS'
#!/bin/sh
set -eu
cd "$(dirname "$0")/.."
. scripts/step-table.sh
step passes --about "a step that passes" --timeout 60
step_passes() { echo "it passed"; }
step middle --about "a step whose middle command fails" --timeout 60
step_middle() {
  echo "the first command"
  false
  echo "the command after the failing one"
}
step slow --about "a step that outlives its time limit" --timeout 2
step_slow() { sleep 100; }
step lingers --about "a step whose processes outlive it" --timeout 120
step_lingers() {
  sleep 1001 &
  setsid sleep 1002 &
  (trap '' TERM && exec sleep 1003) &
  tmux -L planted new-session -d sleep 1004
  touch build-marks/lingering
  sleep 1005
}
step needy --about "a step that needs a package" --needs "/nonexistent/planted=planted-package" --timeout 60
step_needy() { true; }
steps_main "$@"
STEPS
mkdir -p "$tree/build-marks"
unset LUKURUUTU_TEST_JOBS
failures=0
fail() { echo "FAIL: $*" && failures=$((failures + 1)); }
# run SHELL-OR-ENV... : the runner in the planted tree, its output in $out
# and its status in $status.
out="$tree/build-marks/out"
run() {
  status=0
  (cd "$tree" && timeout 120 "$@") >"$out" 2>&1 || status=$?
}

for shell in sh bash; do
  run "$shell" scripts/test.sh passes middle
  [ "$status" -eq 1 ] || fail "$shell: a failing step's run ended with status $status, not 1"
  sed -n '/^==== failed/,$p' "$out" | grep -qx 'middle:' || fail "$shell: the run's end does not name the failing step"
  sed -n '/^==== failed/,$p' "$out" | grep -qx 'passes:' && fail "$shell: the run's end names a step that passed"
  grep -q 'the first command' "$tree/build-logs/middle.log" || fail "$shell: the step's log lacks its output"
  grep -q 'the command after' "$tree/build-logs/middle.log" && fail "$shell: the step went on past its failing command"
  grep -q 'all passed' "$out" && fail "$shell: a failing run says all passed"
done

started=$(date +%s)
run sh scripts/test.sh slow
[ "$status" -eq 1 ] || fail "a step past its time limit ended the run with status $status, not 1"
[ $(($(date +%s) - started)) -lt 60 ] || fail "a step past its time limit was not stopped"
sed -n '/^==== failed/,$p' "$out" | grep -qx 'slow:' || fail "the run's end does not name the step past its time"

for jobs in 0 abc -1 007; do
  run env LUKURUUTU_TEST_JOBS="$jobs" sh scripts/test.sh passes
  [ "$status" -eq 2 ] || fail "LUKURUUTU_TEST_JOBS='$jobs' gave status $status, not 2"
  grep -q LUKURUUTU_TEST_JOBS "$out" || fail "LUKURUUTU_TEST_JOBS='$jobs' was refused without a word"
done
run sh scripts/test.sh no-such-step
[ "$status" -eq 2 ] || fail "an unknown step gave status $status, not 2"

# The processes of the planted run: each carries its mark.
left() { grep -lsxzF "LUKURUUTU_RUN=$tree/build-scratch" /proc/[0-9]*/environ | cut -d/ -f3 | tr '\n' ' ' || true; }
for stop in TERM:sh INT:bash; do
  signal=${stop%:*}
  rm -f "$tree/build-marks/lingering"
  (cd "$tree" && exec env --default-signal=INT "${stop#*:}" scripts/test.sh lingers) >"$out" 2>&1 &
  runner=$!
  waited=0
  while [ ! -e "$tree/build-marks/lingering" ] && [ "$waited" -lt 60 ]; do sleep 0.5 && waited=$((waited + 1)); done
  [ -e "$tree/build-marks/lingering" ] || { fail "the lingering step did not start" && cat "$out"; }
  kill -s "$signal" "$runner"
  status=0
  wait "$runner" || status=$?
  [ "$status" -gt 128 ] || fail "SIG$signal: the runner ended with status $status"
  remaining=$(left)
  [ -z "$remaining" ] || {
    fail "SIG$signal left the run's processes running: $remaining"
    # shellcheck disable=SC2086
    kill -s KILL $remaining 2>/dev/null || true
  }
done

run sh scripts/test.sh --list
grep -q '^needy  *a step that needs a package$' "$out" || fail "--list does not describe a step as declared"
needed=$(cd "$tree" && scripts/install-test-tools.sh --missing needy)
[ "$needed" = planted-package ] || fail "a step's declared package is not what the installer finds missing: '$needed'"

[ "$failures" -eq 0 ] || { echo "$failures of the runner's checks failed; its last output:" && cat "$out"; exit 1; }
echo "the runner: failing, overdue and stopped steps caught, bad job counts refused"
