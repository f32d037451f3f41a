#!/bin/sh
# Builds lukuruutu and runs every test and check, in named steps; CI runs
# exactly this. The steps run side by side, as many at once as the machine
# has cores, each with its output in a log of its own (build-logs/STEP.log),
# printed whole as the step ends. What times the program against itself
# (the Windows and the browser's builds against Linux, the page's timed
# cases) runs after them, alone on the machine, so that no other step's load
# is in its figures. With step names it runs those alone, each building what
# it needs; --list names them. Any failing step fails the run.
#
# Nothing outside the work tree's ignored build folders is changed, except
# packages installed when run as root: temporary files, tmux's sockets and
# Wine's prefix live in a scratch folder of the run's own (build-scratch/),
# HOME points there too, and it is removed after a passing run. The last step
# checks that the run added or changed no file outside the build folders.
set -eu
cd "$(dirname "$0")/.."

steps="play unit sanitizers soak windows web fuzz valgrind format tidy manual flags package instructions release"
describe() {
  case $1 in
    play) echo "the build-and-play command, with nothing but a compiler and CMake" ;;
    unit) echo "optimised build and tests, the search's trace among them" ;;
    sanitizers) echo "AddressSanitizer and UndefinedBehaviorSanitizer build and tests" ;;
    soak) echo "random games for a minute" ;;
    windows) echo "the Windows build: its tests under Wine, the game in tmux under Wine, its speed, its zip" ;;
    web) echo "the browser's page, Release and Debug: built by emcmake, played from disk in headless Chromium and Firefox and in WebKit on a virtual display; its instructions and speed" ;;
    fuzz) echo "fuzzing the key decoder" ;;
    valgrind) echo "a scripted game under valgrind" ;;
    format) echo "every language of the tree formatted and linted: clang-format, prettier and eslint, shellcheck, pyflakes" ;;
    tidy) echo "clang-tidy on every source file, the Windows and browser ones with their builds' commands" ;;
    manual) echo "the manual page" ;;
    flags) echo "the game built with Debian's dpkg-buildflags, fortify levels 2 and 3, without a warning" ;;
    package) echo "the Debian package, packed twice to the same bytes" ;;
    instructions) echo "the search's instructions per leaf in the Release, -O2 and Debian-flags builds" ;;
    release) echo "the release of the commit, made twice from clones at two paths, to the same bytes" ;;
    *) return 1 ;;
  esac
}

if [ "${1-}" = --list ]; then
  for step in $steps; do printf '%-13s %s\n' "$step" "$(describe "$step")"; done
  exit 0
fi
chosen=${*:-$steps}
for step in $chosen; do describe "$step" >/dev/null || { echo "no step '$step'; try $0 --list" >&2; exit 2; }; done

jobs=$(nproc)
# How many steps, and how many browsers, run at once: one for each core.
# LUKURUUTU_TEST_JOBS sets it (1 runs the steps one after another).
at_once=${LUKURUUTU_TEST_JOBS:-$jobs}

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

# shellcheck disable=SC2086
scripts/install-test-tools.sh $chosen

# Source files from the tree itself, so that a copy without git works too.
sources() { find src tests bench fuzz -name '*.cpp' -o -name '*.h' | sort; }
# scripts_of EXTENSION...: the tree's other files of those kinds, the build
# folders left out (.mjs and .cjs with js).
scripts_of() {
  for extension in "$@"; do
    find . \( -path ./.git -o -path './build*' \) -prune -o -type f -name "*.$extension" -print
    if [ "$extension" = js ]; then
      find . \( -path ./.git -o -path './build*' \) -prune -o -type f \( -name '*.mjs' -o -name '*.cjs' \) -print
    fi
  done | sort
}

# side_by_side LIMIT RUNNER TASK...: "RUNNER TASK" for each task, at most
# LIMIT at once, each in a subshell with errexit on and its output in
# $logs/RUNNER/TASK.log; as each ends, "RUNNER_report TASK STATUS" prints
# it. Fails when any task failed, once all have ended.
side_by_side() {
  limit=$1
  runner=$2
  shift 2
  folder="$logs/$runner"
  mkdir -p "$folder"
  started_tasks=""
  reported=""
  failed=0
  for task in "$@" ""; do
    while :; do
      running=0
      for begun in $started_tasks; do
        case " $reported " in *" $begun "*) continue ;; esac
        if [ -e "$folder/$begun.status" ]; then
          task_status=$(cat "$folder/$begun.status")
          "${runner}_report" "$begun" "$task_status"
          reported="$reported $begun"
          [ "$task_status" -eq 0 ] || failed=1
        else
          running=$((running + 1))
        fi
      done
      if [ -n "$task" ]; then [ "$running" -lt "$limit" ] && break; else [ "$running" -eq 0 ] && break; fi
      sleep 1
    done
    [ -n "$task" ] || break
    # A task of the same name may have run before (the timed browser runs
    # after the untimed ones): its status must not be taken for this one's.
    rm -f "$folder/$task.status"
    (
      set +e
      (
        set -e
        "$runner" "$task"
      ) >"$folder/$task.log" 2>&1
      echo $? >"$folder/$task.status"
    ) &
    started_tasks="$started_tasks $task"
  done
  wait
  return "$failed"
}

configure_build() {   # configure_build FOLDER CMAKE-ARGUMENTS...: a folder made by hand gets these settings too
  folder=$1
  shift
  cmake -S . -B "$folder" "$@" >/dev/null
  cmake --build "$folder" -j "$jobs"
}
# The builds that several steps share are made once, side by side, before
# the steps start (prepared=yes); a step that runs alone makes its own.
prepared=no
build_optimised() { [ "$prepared" = yes ] || configure_build build -DLUKURUUTU_WERROR=ON -DLUKURUUTU_TESTS=ON; }
build_windows() {
  [ "$prepared" = yes ] ||
    configure_build build-windows --toolchain cmake/mingw-w64-x86_64.cmake -DLUKURUUTU_TESTS=ON -DLUKURUUTU_WERROR=ON
}

# Wine gets a prefix of its own in the scratch folder; with the menu builder
# off it writes nothing under HOME either.
WINEPREFIX="$scratch/wine"
WINEDEBUG=-all
WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
trap 'wineserver -k 2>/dev/null || true' EXIT

step_play() {
  cmake -S . -B build-play -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
  cmake --build build-play -j "$jobs"
  printf '\033123456789' | build-play/lukuruutu >/dev/null
}

step_unit() {
  build_optimised
  ctest --test-dir build --output-on-failure -j 2 -LE soak
}

step_sanitizers() {
  # The search's checks and the asserts stay on here: no NDEBUG.
  configure_build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" \
    -DLUKURUUTU_SANITIZE=ON -DLUKURUUTU_WERROR=ON -DLUKURUUTU_TESTS=ON
  ctest --test-dir build-asan --output-on-failure -j 2 -LE soak
}

step_soak() {
  build_optimised
  ctest --test-dir build --output-on-failure -L soak
}

# run_named_tests TESTS FILTER: the tests that the filter's patterns name,
# each pattern naming at least one, so that a renamed test is never dropped
# without a word.
run_named_tests() {
  for pattern in $(echo "$2" | tr ':' ' '); do
    "$1" --gtest_list_tests --gtest_filter="$pattern" | grep -q '^  ' ||
      { echo "no test in $1 matches $pattern"; return 1; }
  done
  "$1" --gtest_brief=1 --gtest_filter="$2"
}

step_windows() {
  build_optimised
  build_windows
  ctest --test-dir build-windows --output-on-failure
  # The end-to-end tests that do not rest on POSIX terminal modes or signals:
  # Wine's console keeps those to itself, and the key-event table covers them.
  # Left out too, as Wine's own and not the program's (a console program of
  # fifteen lines does the same under Wine): Ctrl+C in tmux ending the
  # program, closed streams (<&- >&-) giving status 0, a closed output not
  # ending it by SIGPIPE.
  LUKURUUTU_PROGRAM="wine $PWD/build-windows/lukuruutu.exe" run_named_tests build/tests/lukuruutu_terminal_tests \
    'Terminal.FirstScreen*:Terminal.Narrow*:Terminal.EndOfPipedInput*:Pipes.EndOfInput*:PipedWhole.*:Pipes.Scripted*:Pipes.Sequence*:Pipes.KeysComing*:Play.*:CommandLine*'
  # The pipe tests once more through the reader thread, which this Wine's
  # pipes, always open to a look, would otherwise never start.
  LUKURUUTU_PROGRAM="wine $PWD/build-windows/tests/lukuruutu_pipe_reader.exe" run_named_tests \
    build/tests/lukuruutu_terminal_tests 'Pipes.EndOfInput*:PipedWhole.*:Pipes.Escape*:Pipes.Scripted*:Pipes.Sequence*:Pipes.KeysComing*'
  scripts/check-zip.sh build-windows
  wineserver -k 2>/dev/null || true
}
timed_windows() {
  scripts/compare-first-move.sh build build-windows
  wineserver -k 2>/dev/null || true
}

# The page with the test pages and the timing program, in folders of their
# own: build-web/ is the player's, as the README makes it.
web_release="build-web-tests"
web_debug="build-web-tests-debug"
build_web() {   # build_web [FOLDER BUILD-TYPE]: a build that warns of anything fails
  [ "$prepared" = yes ] && return 0
  folder=${1:-$web_release}
  emcmake cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE="${2:-Release}" -DLUKURUUTU_WERROR=ON -DLUKURUUTU_WEB_TESTS=ON >/dev/null
  built=0
  cmake --build "$folder" -j "$jobs" >"$folder/build.log" 2>&1 || built=$?
  cat "$folder/build.log"
  [ "$built" -eq 0 ] || return "$built"
  if grep -i 'warning' "$folder/build.log" >/dev/null; then
    echo "the web build in $folder warned" >&2
    return 1
  fi
}

# The browsers' drivers and the JavaScript tools: the devDependencies of the
# page's lockfile, which the page's own build leaves out.
build_node() {
  [ "$prepared" = yes ] && return 0
  mkdir -p build-node
  cp web/package.json web/package-lock.json build-node/
  (cd build-node && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
}

# The browser tests, for each page and engine side by side: "PAGE.ENGINE".
# The Debug page too: the optimiser inlines differently there, and the
# key-wait list must hold at every level. The cases that time the page run
# in the timed part, alone.
web_runs=""
for page in $web_release $web_debug; do for engine in chromium firefox webkit; do web_runs="$web_runs $page.$engine"; done; done
timed_browser_cases='*.WaitingMessage*:*.AMegabytePaste*:*.FirstReplyOfAVisit*:*.TurningAPhone*'
browser_cases=-$timed_browser_cases
browser_run() {   # browser_run PAGE.ENGINE
  LUKURUUTU_BROWSER=${1#*.} LUKURUUTU_PAGE="$PWD/${1%.*}/lukuruutu.html" \
    build/tests/lukuruutu_browser_tests --gtest_brief=1 --gtest_filter="$browser_cases"
}
browser_run_report() { printf '\nthe page of %s in %s: %s\n' "${1%.*}" "${1#*.}" "$(outcome "$2")"; cat "$logs/browser_run/$1.log"; }

# The browsers, the display servers and the drivers that this run's browser
# tests started: each inherits a mark in its environment, so that another
# user's browser on the same machine is not counted.
mark_browsers() { export LUKURUUTU_BROWSERS_OF="$scratch"; }
browsers_left() {
  for process in /proc/[0-9]*; do
    case $(cat "$process/comm" 2>/dev/null) in
      Xvfb | MiniBrowser | WebKitWebDriver | WebKitWebProces | chromium | firefox-esr | node)
        if tr '\0' '\n' <"$process/environ" 2>/dev/null | grep -qxF "LUKURUUTU_BROWSERS_OF=$scratch"; then
          echo "${process#/proc/} $(tr '\0' ' ' <"$process/cmdline" | cut -c1-120)"
        fi
        ;;
    esac
  done
}
await_no_browsers() {
  waited=0   # a browser's last processes take a moment to go
  while [ -n "$(browsers_left)" ] && [ "$waited" -lt 10 ]; do
    sleep 1
    waited=$((waited + 1))
  done
  left=$(browsers_left)
  [ -z "$left" ] && return 0
  echo "the browser tests left a browser, a display server or a driver running:" >&2
  echo "$left" >&2
  return 1
}

step_web() {
  build_optimised
  build_node
  build_web
  build_web "$web_debug" Debug
  mark_browsers
  # shellcheck disable=SC2086
  side_by_side "$(half_at_once)" browser_run $web_runs
  await_no_browsers
  scripts/browser-instructions.sh "$web_release"
}
timed_browser_run() { browser_run "$1"; }
timed_browser_run_report() { printf '\nthe timed cases of the page of %s in %s: %s\n' "${1%.*}" "${1#*.}" "$(outcome "$2")"; cat "$logs/timed_browser_run/$1.log"; }
timed_web() {
  browser_cases=$timed_browser_cases
  mark_browsers
  # shellcheck disable=SC2086
  side_by_side "$(half_at_once)" timed_browser_run $web_runs
  await_no_browsers
  scripts/compare-first-move.sh build "$web_release"
  scripts/page-first-reply.sh build "$web_release"
}

step_fuzz() { scripts/fuzz.sh 45; }

step_valgrind() {
  build_optimised
  printf '1234\033123456789' | valgrind -q --error-exitcode=9 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect,possible build/lukuruutu >/dev/null
}

step_format() {
  # shellcheck disable=SC2046
  clang-format --dry-run -Werror $(sources)
  build_node
  # shellcheck disable=SC2046
  build-node/node_modules/.bin/prettier --check --log-level=warn $(scripts_of js css)
  # shellcheck disable=SC2046
  NODE_PATH=build-node/node_modules build-node/node_modules/.bin/eslint --max-warnings=0 $(scripts_of js)
  # shellcheck disable=SC2046
  shellcheck $(scripts_of sh) .ci/run
  # shellcheck disable=SC2046
  pyflakes3 $(scripts_of py)
}

step_tidy() {
  build_optimised
  build_windows
  # shellcheck disable=SC2046
  clang-tidy -p build --quiet $(sources | grep '^src/.*\.cpp$' | grep -v -e '_windows\.cpp$' -e '_web\.cpp$')
  # The Windows files, as the MinGW build compiles them: with MinGW's C++
  # library and system headers, but clang's own built-in ones, not GCC's.
  mingw_headers=""
  for folder in $(x86_64-w64-mingw32-g++-posix -E -x c++ -v - </dev/null 2>&1 |
    sed -n '/search starts here:/,/End of search list/p' | grep '^ ' | grep -v -e 'mingw32/[^/]*/include$' -e '/include-fixed$'); do
    mingw_headers="$mingw_headers --extra-arg=-isystem$folder"
  done
  # shellcheck disable=SC2046,SC2086
  clang-tidy -p build-windows --quiet --extra-arg=--target=x86_64-w64-mingw32 $mingw_headers \
    $(sources | grep '^src/.*_windows\.cpp$')
  # The browser's files, as Emscripten compiles them: its target and system
  # headers. (Its clang takes tick_count.h's extern declaration of a function
  # pointer for a dynamic initialisation.)
  build_web
  sysroot=$(em-config CACHE)/sysroot
  # shellcheck disable=SC2046
  clang-tidy -p "$web_release" --quiet --checks=-bugprone-dynamic-static-initializers \
    --extra-arg=--target=wasm32-unknown-emscripten --extra-arg=--sysroot="$sysroot" --extra-arg=-D__EMSCRIPTEN__ \
    --extra-arg=-isystem"$sysroot/include/compat" $(sources | grep '_web\.cpp$') tests/support/web/main_*.cpp
}

step_manual() { mandoc -T lint -W warning man/lukuruutu.6; }

step_flags() {
  for level in 2 3; do
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS | sed "s/_FORTIFY_SOURCE=2/_FORTIFY_SOURCE=$level/")" \
      LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" cmake -S . -B "build-flags-$level" -DCMAKE_BUILD_TYPE=None \
      -DLUKURUUTU_TESTS=OFF -DLUKURUUTU_WERROR=ON >/dev/null
    cmake --build "build-flags-$level" -j "$jobs" --target lukuruutu
    grep -q -- "-D_FORTIFY_SOURCE=$level" "build-flags-$level/compile_commands.json" ||
      { echo "the packager's fortify level $level was not used"; return 1; }
  done
}

step_package() {
  build_optimised
  scripts/check-package.sh build
}

step_instructions() { scripts/search-instructions.sh; }

# Of the commit, not of the work tree's changes: a release is made of a
# commit alone.
step_release() {
  rm -rf build-release-check
  one="build-release-check/one/dist"
  two="build-release-check/two/at/another/path/dist"
  git clone -q . build-release-check/one
  build-release-check/one/scripts/release.sh
  # The second clone seconds later than the first, so that any date of a
  # checkout or a build that reaches the artefacts shows.
  sleep 2
  git clone -q . build-release-check/two/at/another/path
  build-release-check/two/at/another/path/scripts/release.sh >/dev/null
  [ "$(find "$one" -type f | wc -l)" -eq 6 ] || { echo "dist/ holds not six files but: $(find "$one" -type f)"; return 1; }
  (cd "$one" && sha256sum --quiet -c SHA256SUMS)
  cmp "$one/SHA256SUMS" "$two/SHA256SUMS" || { echo "two releases of the commit differ"; diff "$one/SHA256SUMS" "$two/SHA256SUMS"; return 1; }
  tests/release_test.sh "$one"
  echo "the release, made twice at two paths: the same bytes"
}

outcome() { if [ "$1" -eq 0 ]; then echo passed; else echo "FAILED (status $1)"; fi; }
# Half as many as run at once, at least one: a browser run keeps a core busy
# with the page's game and another with the browser's drawing.
half_at_once() { echo $(((at_once + 1) / 2)); }

run_step() {
  date +%s >"$logs/run_step/$1.started"
  "step_$1"
}
run_step_report() {
  printf '\n==== %s: %s\n' "$1" "$(describe "$1")"
  cat "$logs/run_step/$1.log"
  printf '==== %s: %s in %d s\n' "$1" "$(outcome "$2")" $(($(date +%s) - $(cat "$logs/run_step/$1.started")))
}
run_timed() { "timed_$1"; }
run_timed_report() {
  printf '\n==== %s, timed alone: %s\n' "$1" "$(outcome "$2")"
  cat "$logs/run_timed/$1.log"
}

started=$(date +%s)

# The shared builds first, side by side.
shared=""
for step in $chosen; do
  case $step in
    unit | soak | valgrind | package) shared="$shared optimised" ;;
    windows) shared="$shared optimised windows" ;;
    web) shared="$shared optimised node web web-debug" ;;
    format) shared="$shared node" ;;
    tidy) shared="$shared optimised windows web" ;;
  esac
done
shared=$(for build in $shared; do echo "$build"; done | sort -u | tr '\n' ' ')
build_shared() {
  case $1 in
    optimised) build_optimised ;;
    windows) build_windows ;;
    web) build_web ;;
    web-debug) build_web "$web_debug" Debug ;;
    node) build_node ;;
  esac
}
build_shared_report() { [ "$2" -eq 0 ] || { echo "the $1 build failed:"; cat "$logs/build_shared/$1.log"; }; }
if [ -n "$shared" ]; then
  printf '\n==== the shared builds:%s\n' " $shared"
  # shellcheck disable=SC2086
  side_by_side "$at_once" build_shared $shared
fi
prepared=yes

# The steps, the longest first, so that none is left to run alone at the end.
ordered=""
for step in web windows tidy sanitizers release unit instructions soak fuzz valgrind package flags play format manual; do
  case " $chosen " in *" $step "*) ordered="$ordered $step" ;; esac
done
# (side_by_side's variables are the whole script's: this one is named apart.)
run_status=0
# shellcheck disable=SC2086
side_by_side "$at_once" run_step $ordered || run_status=$?

timed=""
for step in $ordered; do
  if command -v "timed_$step" >/dev/null && [ "$(cat "$logs/run_step/$step.status")" -eq 0 ]; then timed="$timed $step"; fi
done
# shellcheck disable=SC2086
[ -z "$timed" ] || side_by_side 1 run_timed $timed || run_status=$?
# A long run's output is often read from its end: the end names what failed,
# each failing step or timed part with the lines of its log that tell where.
failures() {
  for runner in run_step run_timed; do
    for status in "$logs/$runner"/*.status; do
      [ -e "$status" ] || continue
      [ "$(cat "$status")" -eq 0 ] && continue
      task=$(basename "$status" .status)
      if [ "$runner" = run_step ]; then printf '\n%s:\n' "$task"; else printf '\n%s, timed alone:\n' "$task"; fi
      grep -E -A3 -e ': Failure$' -e '^\[  FAILED  \] [A-Z]' -e ': FAILED \(status' -e '\*\*\*Failed' \
        -e '^the .* (left|warned)' "$logs/$runner/$task.log" | head -60
    done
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
printf '\n==== all passed (%s) in %d s\n' "$chosen" $(($(date +%s) - started))
