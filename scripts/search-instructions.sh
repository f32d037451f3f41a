#!/bin/sh
# Counts the instructions of the computer's first move of deal 3 under
# valgrind's callgrind, per leaf (candidate scored at the deepest ply), in
# the three builds a user or a packager makes: Release (-O3), RelWithDebInfo
# (-O2) and Debian's dpkg-buildflags with build type None, as debhelper
# configures. Instruction counts do not move with the machine's load, so a
# change in the search's speed shows here on any machine. Fails when Release
# runs more than $1 instructions a leaf (default 32.1, 5 % above the 30.6 measured) or another build
# more than 5 % above Release. Builds in build-instructions-*/.
set -eu
cd "$(dirname "$0")/.."
limit=${1:-32.1}
jobs=$(nproc)

configure() {   # configure NAME CMAKE-ARGUMENTS...
  name=$1
  shift
  cmake -S . -B "build-instructions-$name" -DLUKURUUTU_TESTS=ON "$@" >/dev/null
  cmake --build "build-instructions-$name" -j "$jobs" --target first_move_timing >/dev/null
}
configure release -DCMAKE_BUILD_TYPE=Release
configure o2 -DCMAKE_BUILD_TYPE=RelWithDebInfo
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" configure debian -DCMAKE_BUILD_TYPE=None

leaves=$(build-instructions-release/bench/first_move_timing --leaves 3)
for name in release o2 debian; do
  (valgrind --tool=callgrind --callgrind-out-file="build-instructions-$name/callgrind.out" \
     --toggle-collect='ComputerMove()' "build-instructions-$name/bench/first_move_timing" 1 3 \
     >"build-instructions-$name/move" 2>"build-instructions-$name/valgrind.log" &&
   callgrind_annotate "build-instructions-$name/callgrind.out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }' \
     >"build-instructions-$name/instructions") &
done
wait
awk -v leaves="$leaves" -v limit="$limit" '
  { name[NR] = FILENAME; count[NR] = $1 + 0 }
  END {
    split("Release (-O3)|RelWithDebInfo (-O2)|dpkg-buildflags, build type None", label, "|")
    printf "first move of deal 3: %d leaves\n", leaves
    for (i = 1; i <= 3; ++i) {
      if (count[i] == 0) { print "no count for " name[i]; exit 1 }
      perLeaf[i] = count[i] / leaves
      printf "%-36s %14.0f instructions, %5.1f a leaf, %.3f x Release\n", label[i], count[i], perLeaf[i], perLeaf[i] / perLeaf[1]
    }
    bad = perLeaf[1] > limit
    for (i = 2; i <= 3; ++i) if (perLeaf[i] > 1.05 * perLeaf[1]) bad = 1
    exit bad
  }' build-instructions-release/instructions build-instructions-o2/instructions build-instructions-debian/instructions
