#!/bin/sh
# Makes a release of the commit that is checked out, into the repository's
# dist/ or into the folder named by $1 (a relative one is taken from where
# the script is run):
#   lukuruutu_VERSION_amd64.deb              the Debian package
#   lukuruutu-VERSION-windows-x86_64.zip     the Windows program, its README and licence
#   lukuruutu.html                           the page, one file that plays from disk
#   lukuruutu-VERSION-web.tar.gz             the folder for static hosting
#   lukuruutu-VERSION-source.tar.gz          the commit's sources (git archive)
#   SHA256SUMS                               their checksums, for sha256sum -c
# Each is built from the commit alone, in build folders of the release's own
# (build-release/), dated by the commit (SOURCE_DATE_EPOCH): another clone,
# at another path, makes the same bytes. The version is the one that
# CMakeLists.txt gives, and the documents must name no other.
#
# The destination is never emptied: it must be new, empty, or hold an
# earlier release and nothing else (files of the six names above), which
# the new one replaces; a folder with anything else in it (the repository
# itself, say) is refused before anything is built. The files are made in
# build-release/dist/ and moved in only when all of them are made,
# SHA256SUMS last, so that a destination never holds a part of a release
# that looks whole. An interrupt (INT, TERM or HUP) stops the three builds,
# each run in a process group of its own, and leaves no new file in the
# destination.
#
# For the release's own tests, LUKURUUTU_RELEASE_BUILD may name a command
# that stands in for each of the three builds: it is run as
# COMMAND BUILD FOLDER VERSION (BUILD native, windows or web) and puts that
# build's files into FOLDER.
set -eu
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
root=$(cd "$(dirname "$0")/.." && pwd)
builds="build-release"
fail() { echo "release: $*" >&2; exit 1; }

# The three builds, each run as this script with --build BUILD FOLDER
# VERSION, in the repository, its files put into FOLDER.
build_native() {
  cmake -S . -B "$builds/native" -DCMAKE_BUILD_TYPE=Release -DLUKURUUTU_TESTS=OFF -DLUKURUUTU_WERROR=ON
  cmake --build "$builds/native" -j "$jobs"
  (cd "$builds/native" && cpack -G DEB)
  cp "$builds/native/lukuruutu_${version}_amd64.deb" "$made/"
}
build_windows() {
  cmake -S . -B "$builds/windows" --toolchain cmake/mingw-w64-x86_64.cmake -DLUKURUUTU_TESTS=OFF -DLUKURUUTU_WERROR=ON
  cmake --build "$builds/windows" -j "$jobs"
  (cd "$builds/windows" && cpack)
  cp "$builds/windows/lukuruutu-$version-windows-x86_64.zip" "$made/"
}
build_web() {
  emcmake cmake -S . -B "$builds/web" -DCMAKE_BUILD_TYPE=Release -DLUKURUUTU_WERROR=ON
  cmake --build "$builds/web" -j "$jobs"
  cp "$builds/web/lukuruutu.html" "$made/"
  tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --mode=a+rX,u+w,go-w \
    --transform "s,^hosted,lukuruutu-$version-web," -C "$builds/web" -cf - hosted |
    gzip -9 -n >"$made/lukuruutu-$version-web.tar.gz"
}
if [ "${1-}" = --build ]; then
  cd "$root"
  made=$3 version=$4 jobs=$(nproc)
  "build_$2"
  exit 0
fi

here=$PWD
dest=${1:-$root/dist}
case $dest in /*) ;; *) dest=$here/$dest ;; esac
[ ! -d "$dest" ] || dest=$(cd "$dest" && pwd -P)
cd "$root"
root=$(pwd -P)

version=$(sed -n 's/^project(lukuruutu VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt"
# The release's files, in the order SHA256SUMS lists them.
files="lukuruutu_${version}_amd64.deb lukuruutu-$version-windows-x86_64.zip lukuruutu.html"
files="$files lukuruutu-$version-source.tar.gz lukuruutu-$version-web.tar.gz"
names="$files SHA256SUMS"

# Whatever the destination holds that is not a file of a release's name.
foreign() {
  [ -d "$dest" ] || return 0
  for entry in "$dest"/* "$dest"/.*; do
    name=${entry##*/}
    case $name in . | ..) continue ;; esac
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    if [ -f "$entry" ] && [ ! -L "$entry" ]; then
      case " $names " in *" $name "*) continue ;; esac
    fi
    echo "$name"
  done
}
check_destination() {
  [ ! -e "$dest" ] || [ -d "$dest" ] || fail "$dest is not a folder"
  case "$dest/" in "$root/$builds/"*) fail "$dest is inside $builds/, which each release makes anew" ;; esac
  others=$(foreign | head -n 5 | tr '\n' ' ')
  [ -z "$others" ] || {
    [ "$dest" != "$root" ] || echo "release: $dest is the repository itself" >&2
    fail "$dest holds files that are not a release's (${others}...): a release goes into a new or empty folder, or one that holds an earlier release and nothing else; nothing was changed"
  }
}
check_destination

[ -z "$(git status --porcelain)" ] || fail "the work tree has changes: a release is made of a commit alone"
others=$(grep -ho 'lukuruutu[_-][0-9][0-9.]*[0-9]' README.md CONTRIBUTING.md docs/*.md packaging/README-windows.txt |
  grep -v "^lukuruutu[_-]$version\$" || true)
[ -z "$others" ] || fail "the documents name another version than $version: $others"
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
rm -rf "$builds"
made="$root/$builds/dist"
mkdir -p "$made"

# An interrupt stops the builds, every process of each (its process group),
# and takes back whatever of the release was already moved in.
started="" moving=""
stop() {
  trap - INT TERM HUP
  for build in $started; do
    tries=0
    while [ ! -s "$builds/$build.group" ] && [ "$tries" -lt 50 ]; do sleep 0.1; tries=$((tries + 1)); done
    [ ! -s "$builds/$build.group" ] || kill -TERM "-$(cat "$builds/$build.group")" 2>/dev/null || true
  done
  wait
  if [ -n "$moving" ]; then
    for name in $names; do rm -f "$dest/$name"; done
  fi
  echo "release: stopped by SIG$1: the builds are stopped, and $dest holds no part of this release" >&2
  case $1 in HUP) exit 129 ;; INT) exit 130 ;; *) exit 143 ;; esac
}
trap 'stop INT' INT
trap 'stop TERM' TERM
trap 'stop HUP' HUP

# The three builds side by side, each with its log, in a session (and so a
# process group) of its own; the subshell records the group and the status.
for build in native windows web; do
  (
    set +e
    if [ -n "${LUKURUUTU_RELEASE_BUILD-}" ]; then
      setsid "$LUKURUUTU_RELEASE_BUILD" "$build" "$made" "$version" >"$builds/$build.log" 2>&1 &
    else
      setsid "$self" --build "$build" "$made" "$version" >"$builds/$build.log" 2>&1 &
    fi
    echo $! >"$builds/$build.group"
    wait $!
    echo $? >"$builds/$build.status"
  ) &
  started="$started $build"
done
wait
failed=""
for build in native windows web; do
  status=$(cat "$builds/$build.status" 2>/dev/null || echo none)
  [ "$status" = 0 ] && continue
  printf '\nrelease: the %s build failed (status %s); the end of its log, %s:\n' "$build" "$status" "$builds/$build.log" >&2
  tail -n 40 "$builds/$build.log" >&2
  failed="$failed $build"
done
[ -z "$failed" ] || fail "failed builds:$failed; $dest is left as it was"

git archive --format=tar --prefix="lukuruutu-$version/" HEAD | gzip -9 -n >"$made/lukuruutu-$version-source.tar.gz"
for name in $files; do [ -f "$made/$name" ] || fail "the builds made no $name; $dest is left as it was"; done
# shellcheck disable=SC2086
(cd "$made" && sha256sum -- $files >SHA256SUMS)

# Into the destination: the earlier release's SHA256SUMS goes first, so that
# it is never beside a half-replaced release, and the new one comes last.
check_destination
mkdir -p "$dest"
moving=yes
rm -f "$dest/SHA256SUMS"
for name in $names; do mv -f "$made/$name" "$dest/$name"; done
moving=""
trap - INT TERM HUP
echo "release $version of $(git rev-parse --short HEAD) in $dest:"
cat "$dest/SHA256SUMS"
