#!/bin/sh
# The test command's steps, each declared once: what it runs, what it checks,
# the packages it needs, the builds it makes or requires, its labels and its
# time limit (scripts/step-table.sh says how to declare one).
# scripts/test.sh runs them as the tests of a CTest project (tests/steps/,
# configured in build-steps/), each as "sh -e scripts/steps.sh STEP", from
# the top of the tree, in the scratch folder's environment that it sets up.
set -eu
cd "$(dirname "$0")/.."
. scripts/step-table.sh

jobs=$(nproc)

# What several steps need, beyond the compiler and CMake that every build
# does: the tests' build and the end-to-end tests' terminal; the Windows
# build; the browser's build; the browsers.
needs_tests="/usr/include/gtest/gtest.h=libgtest-dev /usr/include/benchmark/benchmark.h=libbenchmark-dev tmux=tmux addr2line=binutils"
needs_windows="x86_64-w64-mingw32-g++-posix=g++-mingw-w64-x86-64 /usr/src/googletest/CMakeLists.txt=googletest zip=zip unzip=unzip"
needs_web="em++=emscripten node=nodejs npm=npm /usr/src/googletest/CMakeLists.txt=googletest"
needs_browsers="chromium=chromium firefox-esr=firefox-esr WebKitWebDriver=webkit2gtk-driver Xvfb=xvfb"
needs_browsers="$needs_browsers /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf=fonts-dejavu-core"
needs_callgrind="valgrind=valgrind callgrind_annotate=valgrind"
needs_debian_package="dpkg-deb=dpkg dpkg-shlibdeps=dpkg-dev"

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

configure_build() {   # configure_build FOLDER CMAKE-ARGUMENTS...: a folder made by hand gets these settings too
  folder=$1
  shift
  cmake -S . -B "$folder" "$@" >/dev/null
  cmake --build "$folder" -j "$jobs"
}

# The builds that several steps share, each made once, before the steps
# that require it.
step build-optimised --run build_optimised --sets optimised --needs "$needs_tests" \
  --about "the optimised build with its tests, in build/" --timeout 2400 --processors 2 --cost 1000
build_optimised() { configure_build build -DLUKURUUTU_WERROR=ON -DLUKURUUTU_TESTS=ON; }

step build-windows --run build_windows --sets windows --needs "$needs_windows" \
  --about "the Windows build with its tests, in build-windows/" --timeout 2400 --processors 2 --cost 1000
build_windows() {
  configure_build build-windows --toolchain cmake/mingw-w64-x86_64.cmake -DLUKURUUTU_TESTS=ON -DLUKURUUTU_WERROR=ON
}

# The page with the test pages and the timing program, in folders of their
# own: build-web/ is the player's, as the README makes it.
web_release="build-web-tests"
web_debug="build-web-tests-debug"
build_web() {   # build_web FOLDER BUILD-TYPE: a build that warns of anything fails
  folder=$1
  emcmake cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE="$2" -DLUKURUUTU_WERROR=ON -DLUKURUUTU_WEB_TESTS=ON >/dev/null
  built=0
  cmake --build "$folder" -j "$jobs" >"$folder/build.log" 2>&1 || built=$?
  cat "$folder/build.log"
  [ "$built" -eq 0 ] || return "$built"
  if grep -i 'warning' "$folder/build.log" >/dev/null; then
    echo "the web build in $folder warned" >&2
    return 1
  fi
}
step build-web-release --run "build_web $web_release Release" --sets web-release --needs "$needs_web" \
  --about "the browser's page, Release, with the test pages and the timing program, in $web_release/" \
  --timeout 2400 --processors 2 --cost 1000
step build-web-debug --run "build_web $web_debug Debug" --sets web-debug --needs "$needs_web" \
  --about "the browser's page, Debug, with the test pages, in $web_debug/" --timeout 2400 --processors 2 --cost 1000

# The browsers' drivers and the JavaScript tools: the devDependencies of the
# page's lockfile, which the page's own build leaves out.
step build-node --run build_node --sets node --needs "node=nodejs npm=npm" \
  --about "the browsers' drivers and the JavaScript tools, from web/package-lock.json, in build-node/" \
  --timeout 900 --cost 1000
build_node() {
  mkdir -p build-node
  cp web/package.json web/package-lock.json build-node/
  (cd build-node && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
}

step play --about "the build-and-play command, with nothing but a compiler and CMake" \
  --labels quick --timeout 1200 --processors 2 --cost 30
step_play() {
  cmake -S . -B build-play -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
  cmake --build build-play -j "$jobs"
  printf '\033123456789' | build-play/lukuruutu >/dev/null
}

step unit --about "optimised build and tests, the search's trace among them" --requires optimised \
  --needs "$needs_tests" --labels quick --timeout 2400 --processors 2 --cost 120
step_unit() { ctest --test-dir build --output-on-failure -j 2 -LE soak; }

step sanitizers --about "AddressSanitizer and UndefinedBehaviorSanitizer build and tests" \
  --needs "$needs_tests" --timeout 3600 --processors 2 --cost 250
step_sanitizers() {
  # The search's checks and the asserts stay on here: no NDEBUG.
  configure_build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" \
    -DLUKURUUTU_SANITIZE=ON -DLUKURUUTU_WERROR=ON -DLUKURUUTU_TESTS=ON
  # The repeated stops of a shell's job run in the unit step only: under
  # AddressSanitizer, on a loaded machine, its third fg was once not drawn
  # again, which is not yet understood.
  ctest --test-dir build-asan --output-on-failure -j 2 -LE soak -E '^EveryStopOfAJob\.'
}

step soak --about "random games for a minute" --requires optimised --needs "$needs_tests" --timeout 1200 --cost 70
step_soak() { ctest --test-dir build --output-on-failure -L soak; }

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

step windows --about "the Windows build: its tests under Wine, the game in tmux under Wine, its zip" \
  --requires "optimised windows" --needs "$needs_tests $needs_windows wine=wine /usr/lib/wine/wine64=wine64" \
  --timeout 2400 --processors 2 --cost 250
step_windows() {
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

# What times the program against itself runs after every other step, alone,
# so that no other step's load is in its figures.
step timed-windows --in windows --run timed_windows --timed --alone --requires "optimised windows" \
  --needs "wine=wine /usr/lib/wine/wine64=wine64" \
  --about "the Windows build's first move timed against the Linux build's" --timeout 1200 --cost 60
timed_windows() {
  scripts/compare-first-move.sh build build-windows
  wineserver -k 2>/dev/null || true
}

# The browsers, the display servers and the drivers that a browser run
# started: each inherits a mark in its environment, one of the run's own, so
# that another run's browser on the same machine is not counted.
browsers_left() {
  for process in /proc/[0-9]*; do
    case $(cat "$process/comm" 2>/dev/null) in
      Xvfb | MiniBrowser | WebKitWebDriver | WebKitWebProces | chromium | firefox-esr | node)
        if tr '\0' '\n' 2>/dev/null <"$process/environ" | grep -qxF "LUKURUUTU_BROWSERS_OF=$LUKURUUTU_BROWSERS_OF"; then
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

# The browser tests, each page in each engine a step of its own. The Debug
# page too: the optimiser inlines differently there, and the key-wait list
# must hold at every level. The cases that time the page run after every
# other step.
timed_browser_cases='*.WaitingMessage*:*.AMegabytePaste*:*.FirstReplyOfAVisit*:*.TurningAPhone*'
browser_run() {   # browser_run PAGE ENGINE untimed|timed
  export LUKURUUTU_BROWSERS_OF="$LUKURUUTU_RUN/$1.$2.$3"
  cases=$timed_browser_cases
  [ "$3" = timed ] || cases=-$cases
  LUKURUUTU_BROWSER=$2 LUKURUUTU_PAGE="$PWD/$1/lukuruutu.html" \
    build/tests/lukuruutu_browser_tests --gtest_brief=1 --gtest_filter="$cases"
  await_no_browsers
}
for page in release debug; do
  if [ $page = release ]; then folder=$web_release; else folder=$web_debug; fi
  for engine in chromium firefox webkit; do
    step "web-$page-$engine" --in web --run "browser_run $folder $engine untimed" \
      --requires "optimised node web-$page" --needs "$needs_tests $needs_browsers" \
      --about "the page of $folder in $engine, played from disk" --timeout 2400 --processors 2 --cost 200
    step "timed-web-$page-$engine" --in web --timed --run "browser_run $folder $engine timed" \
      --requires "optimised node web-$page" --needs "$needs_tests $needs_browsers" \
      --about "the timed cases of the page of $folder in $engine" --timeout 1200 --processors 2 --cost 60
  done
done

step web-instructions --in web --run "scripts/browser-instructions.sh $web_release" --requires web-release \
  --needs "node=nodejs $needs_callgrind" \
  --about "the search's instructions per leaf in the browser's build, in Node" --timeout 1800 --cost 60

step timed-web --in web --timed --alone --run timed_web --requires "optimised node web-release" \
  --needs "node=nodejs chromium=chromium" \
  --about "the browser's build's first move timed against the Linux build's, in Node and in the page" \
  --timeout 1200 --cost 60
timed_web() {
  scripts/compare-first-move.sh build "$web_release"
  scripts/page-first-reply.sh build "$web_release"
}

# A real screen reader on the Release page: a whole game heard, in a D-Bus
# session of its own (tests/screen_reader/run.sh); the test ends every
# process it starts, each found by a mark of its own in its environment.
needs_orca="orca=orca /usr/libexec/at-spi-bus-launcher=at-spi2-core xdotool=xdotool dbus-run-session=dbus-daemon"
needs_orca="$needs_orca dbus-launch=dbus-x11 gsettings=libglib2.0-bin firefox-esr=firefox-esr Xvfb=xvfb"
needs_orca="$needs_orca /usr/lib/python3/dist-packages/gi=python3-gi /usr/lib/python3/dist-packages/pyatspi=python3-pyatspi"
step orca --requires web-release --needs "$needs_orca" --timeout 600 --processors 2 --cost 60 \
  --about "the board's view played by ear: Orca reading Firefox ESR on a virtual display, keys by xdotool"
step_orca() { tests/screen_reader/run.sh "$web_release/lukuruutu.html"; }

step fuzz --about "fuzzing the key decoder" --needs "clang++=clang libfuzzer=libclang-rt-dev" --timeout 900 --cost 60
step_fuzz() { scripts/fuzz.sh 45; }

step valgrind --about "a scripted game under valgrind" --requires optimised --needs "$needs_tests valgrind=valgrind" \
  --timeout 1200 --cost 30
step_valgrind() {
  printf '1234\033123456789' | valgrind -q --error-exitcode=9 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect,possible build/lukuruutu >/dev/null
}

step format --requires node --labels quick --timeout 900 --cost 20 \
  --needs "clang-format=clang-format node=nodejs shellcheck=shellcheck pyflakes3=pyflakes3" \
  --about "every language of the tree formatted and linted: clang-format, prettier and eslint, shellcheck, pyflakes"
step_format() {
  # shellcheck disable=SC2046
  clang-format --dry-run -Werror $(sources)
  # shellcheck disable=SC2046
  build-node/node_modules/.bin/prettier --check --log-level=warn $(scripts_of js css)
  # shellcheck disable=SC2046
  NODE_PATH=build-node/node_modules build-node/node_modules/.bin/eslint --max-warnings=0 $(scripts_of js)
  # shellcheck disable=SC2046
  shellcheck $(scripts_of sh) .ci/run
  # shellcheck disable=SC2046
  pyflakes3 $(scripts_of py)
}

step runner --about "the test command itself, on steps of its own that fail, hang and linger" \
  --labels quick --timeout 300 --cost 40
step_runner() { tests/runner_test.sh; }

step tidy --requires "optimised windows web-release" --needs "$needs_tests $needs_windows $needs_web clang-tidy=clang-tidy" \
  --about "clang-tidy on every source file, the Windows and browser ones with their builds' commands" \
  --timeout 3600 --cost 200
step_tidy() {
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
  sysroot=$(em-config CACHE)/sysroot
  # shellcheck disable=SC2046
  clang-tidy -p "$web_release" --quiet --checks=-bugprone-dynamic-static-initializers \
    --extra-arg=--target=wasm32-unknown-emscripten --extra-arg=--sysroot="$sysroot" --extra-arg=-D__EMSCRIPTEN__ \
    --extra-arg=-isystem"$sysroot/include/compat" $(sources | grep '_web\.cpp$') tests/support/web/main_*.cpp
}

step manual --about "the manual page" --needs "mandoc=mandoc" --labels quick --timeout 120 --cost 1
step_manual() { mandoc -T lint -W warning man/lukuruutu.6; }

step flags --about "the game built with Debian's dpkg-buildflags, fortify levels 2 and 3, without a warning" \
  --needs "dpkg-buildflags=dpkg-dev" --timeout 2400 --processors 2 --cost 60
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

step package --about "the Debian package, packed twice to the same bytes" --requires optimised \
  --needs "$needs_tests $needs_debian_package lintian=lintian man=man-db gzip=gzip" --timeout 1200 --cost 30
step_package() { scripts/check-package.sh build; }

step instructions --about "the search's instructions per leaf in the Release, -O2 and Debian-flags builds" \
  --needs "$needs_tests dpkg-buildflags=dpkg-dev $needs_callgrind" --timeout 2400 --processors 2 --cost 100
step_instructions() { scripts/search-instructions.sh; }

# Of the commit, not of the work tree's changes: a release is made of a
# commit alone.
step release --about "the release of the commit, made twice from clones at two paths, to the same bytes; the release script's refusals, failures and interrupts" \
  --needs "$needs_windows $needs_web git=git $needs_debian_package sha256sum=coreutils" \
  --timeout 3600 --processors 2 --cost 150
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

steps_main "$@"
