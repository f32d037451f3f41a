# shellcheck shell=sh disable=SC2317 # (each_step calls its functions by name)
# What a steps file (scripts/steps.sh) sources: "step" declares a step, with
# every fact about it in the one call, and steps_main, the file's last line,
# answers for them all:
#
#   sh -e STEPS-FILE NAME          runs that step (its log in $LUKURUUTU_LOGS)
#   sh STEPS-FILE --list           names and describes the steps
#   sh STEPS-FILE --select ARG...  "NAME TIMED GROUP" of the steps that the
#                                  arguments name (a step, its group or a label)
#   sh STEPS-FILE --needs ARG...   "COMMAND-OR-FILE=PACKAGE" of what those steps
#                                  and the builds they require need
#   sh STEPS-FILE --cmake          the steps as tests, for tests/steps/
#
# step NAME OPTION...:
#   --about TEXT      what it checks (--list shows it)
#   --in GROUP        the step that it is part of, whose name runs it too
#                     (a browser run is part of web)
#   --run COMMAND     what it runs, a function of the file; step_NAME unless
#                     this names another
#   --needs NEEDS     COMMAND-OR-FILE=PACKAGE pairs: the Debian packages that
#                     scripts/install-test-tools.sh installs for it
#   --sets FIXTURE    the build that it makes for others (a fixture's setup)
#   --requires LIST   the builds that must be made first
#   --labels LIST     labels beside its name, its group's and "full" (all
#                     steps): "quick" for the quick run
#   --timeout SECONDS how long it may take before it is stopped and fails
#   --processors N    the cores it keeps busy (1 unless this says)
#   --cost SECONDS    about how long it takes, so that the longest start first
#   --timed           runs in the second pass, after every other step
#   --alone           runs with nothing else beside it
step_records=""
step() {
  name=$1
  shift
  group=$name about="" needs="" sets="" requires="" labels="" timeout="" processors=1 cost=0 alone=no timed=no
  run="step_$name"
  while [ $# -gt 0 ]; do
    case $1 in
      --alone) alone=yes && shift && continue ;;
      --timed) timed=yes && shift && continue ;;
    esac
    [ $# -ge 2 ] || { echo "step $name: $1 takes a value" >&2; exit 2; }
    case $1 in
      --about) about=$2 ;;
      --in) group=$2 ;;
      --run) run=$2 ;;
      --needs) needs=$2 ;;
      --sets) sets=$2 ;;
      --requires) requires=$2 ;;
      --labels) labels=$2 ;;
      --timeout) timeout=$2 ;;
      --processors) processors=$2 ;;
      --cost) cost=$2 ;;
      *) echo "step $name: no option $1" >&2 && exit 2 ;;
    esac
    shift 2
  done
  case $name in '' | *[!a-z0-9_-]*) echo "step '$name': a name is of a-z, 0-9, - and _" >&2 && exit 2 ;; esac
  case $timeout in '' | *[!0-9]*) echo "step $name: no --timeout" >&2 && exit 2 ;; esac
  [ -n "$about" ] || { echo "step $name: no --about" >&2; exit 2; }
  case "$about$run$needs" in *'|'*) echo "step $name: no | in its texts" >&2 && exit 2 ;; esac
  step_records="$step_records$name|$group|$group $labels full|$sets|$requires|$needs|$timeout|$processors|$cost|$alone|$timed|$about|$run
"
}

# each_step FUNCTION: FUNCTION once for every step, with its record's fields
# in the variables that step() reads.
each_step() {
  while IFS='|' read -r name group labels sets requires needs timeout processors cost alone timed about run; do
    [ -z "$name" ] || "$1"
  done <<EOF
$step_records
EOF
}

listed() { printf '%-27s %s\n' "$name" "$(if [ "$group" != "$name" ]; then echo "($group) "; fi)$about"; }

# select_steps ARG...: the names, in the file's order, of the steps that the
# arguments name; all of them without arguments.
select_steps() {
  selected=" "
  [ $# -gt 0 ] || set -- full
  for wanted in "$@"; do
    found=no
    pick() {
      case " $name $labels " in *" $wanted "*)
        found=yes
        case $selected in *" $name "*) ;; *) selected="$selected$name " ;; esac ;;
      esac
    }
    each_step pick
    [ "$found" = yes ] || { echo "no step '$wanted'; try scripts/test.sh --list" >&2; exit 2; }
  done
}
selected_line() { case $selected in *" $name "*) echo "$name $timed $group" ;; esac; }

# The needs of the selected steps and of the steps that set up what they
# require (those may require others in turn).
needs_of_selected() {
  wanted_fixtures=""
  add_required() { case $selected in *" $name "*) wanted_fixtures="$wanted_fixtures $requires" ;; esac; }
  add_setups() {
    for fixture in $sets; do
      case " $wanted_fixtures " in *" $fixture "*) case $selected in *" $name "*) ;; *) selected="$selected$name " ;; esac ;; esac
    done
  }
  for _ in 1 2 3; do
    each_step add_required
    each_step add_setups
  done
  print_needs() { case $selected in *" $name "*) for need in $needs; do echo "$need"; done ;; esac; }
  each_step print_needs
}

# The steps as CMake calls (tests/steps/CMakeLists.txt defines the function).
as_cmake() {
  printf 'lukuruutu_step(%s TIMEOUT %s PROCESSORS %s COST %s LABELS %s' "$name" "$timeout" "$processors" "$cost" "$labels"
  [ -z "$sets" ] || printf ' SETS %s' "$sets"
  [ -z "$requires" ] || printf ' REQUIRES %s' "$requires"
  [ "$alone" = no ] || printf ' ALONE'
  if [ "$timed" = yes ]; then printf ' TIMED'; else untimed_steps="$untimed_steps $name"; fi
  printf ')\n'
}

# run_step NAME: the step's command under errexit, in this shell and not in
# a condition (where a shell would ignore errexit), with its output in its
# log; a failing step's log goes to the output too, for ctest to show.
run_step() {
  step_name=$1
  step_run=""
  find_run() { [ "$name" != "$step_name" ] || step_run=$run; }
  each_step find_run
  [ -n "$step_run" ] || { echo "no step '$step_name'" >&2; exit 2; }
  [ -n "${LUKURUUTU_RUN-}" ] || { echo "the steps run through scripts/test.sh" >&2; exit 2; }
  if [ -n "${LUKURUUTU_LOGS-}" ]; then
    step_log="$LUKURUUTU_LOGS/$step_name.log"
    exec 3>&1 >"$step_log" 2>&1
    # shellcheck disable=SC2154 # (set in the trap itself)
    trap 'step_status=$?; if [ "$step_status" -ne 0 ]; then echo "$step_name: FAILED (status $step_status)"; cat "$step_log" >&3; fi' EXIT
  fi
  set -e
  # (Not its ctest's pipe, which a server that it starts would hold open.)
  eval "$step_run" 3>&-
}

steps_main() {
  case ${1-} in
    --list) each_step listed ;;
    --select) shift && select_steps "$@" && each_step selected_line ;;
    --needs) shift && select_steps "$@" && needs_of_selected ;;
    --cmake)
      untimed_steps=""
      each_step as_cmake
      echo "lukuruutu_timed_after($untimed_steps)"
      ;;
    '' | -*) echo "usage: $0 STEP | --list | --select ARG... | --needs ARG... | --cmake" >&2 && exit 2 ;;
    *) run_step "$1" ;;
  esac
}
