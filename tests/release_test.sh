#!/bin/sh
# Where scripts/release.sh puts a release, and what it does when a build
# fails or it is interrupted, with stand-in builds that take no time: in a
# clone of the repository, its release script and .gitignore those of this
# work tree. With a real release's folder as $1, also that its Windows zip
# holds no user or group ids of whoever packed it.
# tests/release_test.sh [RELEASE-FOLDER]
set -eu
real=${1-}
tree=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lukuruutu-release-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
bad() { echo "FAILED: $*"; failures=$((failures + 1)); }

repo="$scratch/repo"
git clone -q "$tree" "$repo"
cp "$tree/scripts/release.sh" "$repo/scripts/release.sh"
cp "$tree/.gitignore" "$repo/.gitignore"
if [ -n "$(git -C "$repo" status --porcelain)" ]; then
  git -C "$repo" -c user.name=test -c user.email=test@localhost commit -qam "the work tree's release script"
fi
version=$(sed -n 's/^project(lukuruutu VERSION \([0-9.]*\) .*/\1/p' "$repo/CMakeLists.txt")
release_files="lukuruutu_${version}_amd64.deb lukuruutu-$version-windows-x86_64.zip lukuruutu.html"
release_files="$release_files lukuruutu-$version-source.tar.gz lukuruutu-$version-web.tar.gz SHA256SUMS"

# The stand-in build: writes its files, each naming $MARK, or fails when
# FAIL names it, or waits when WAIT is set, with a child of its own, its process
# id in $scratch/pids/.
mkdir -p "$scratch/pids"
cat >"$scratch/fake-build" <<'EOF'
#!/bin/sh
set -eu
build=$1 folder=$2 version=$3
echo "building $build"
if [ "${FAIL-}" = "$build" ]; then echo "the $build build's own error: undefined reference to frobnicate"; exit 3; fi
if [ -n "${WAIT-}" ]; then
  sleep 300 &
  echo "$$" >"$PIDS/$build.tmp" && mv "$PIDS/$build.tmp" "$PIDS/$build"
  wait
fi
case $build in
  native) echo "$MARK" >"$folder/lukuruutu_${version}_amd64.deb" ;;
  windows) echo "$MARK" >"$folder/lukuruutu-$version-windows-x86_64.zip" ;;
  web) echo "$MARK" >"$folder/lukuruutu.html"; echo "$MARK" >"$folder/lukuruutu-$version-web.tar.gz" ;;
esac
EOF
chmod +x "$scratch/fake-build"
export LUKURUUTU_RELEASE_BUILD="$scratch/fake-build" PIDS="$scratch/pids" MARK=first

# release FOLDER ARGUMENT...: the release script run from FOLDER, its output
# and status in $scratch/out and $status.
release() {
  where=$1
  shift
  status=0
  (cd "$where" && "$repo/scripts/release.sh" "$@") >"$scratch/out" 2>&1 || status=$?
}
# is_release FOLDER MARK: FOLDER holds the six files and no other, made
# with MARK, their checksums right.
is_release() {
  [ -d "$1" ] || { echo "no folder $1"; return 1; }
  held=$(cd "$1" && find . -mindepth 1 | sed 's,^\./,,' | sort | tr '\n' ' ')
  wanted=$(echo "$release_files" | tr ' ' '\n' | sort | tr '\n' ' ')
  [ "$held" = "$wanted" ] || { echo "$1 holds: $held"; return 1; }
  (cd "$1" && sha256sum --quiet -c SHA256SUMS) || return 1
  grep -q "^$2\$" "$1/lukuruutu.html" || { echo "$1 holds not the release made with $2"; return 1; }
}

# Destinations that take a release: run from a folder of files, the
# relative destination is made there, beside them; the repository's dist/
# twice, since it is ignored; an earlier release is replaced.
mkdir -p "$scratch/place"
echo mine >"$scratch/place/notes.txt"
release "$scratch/place" dist
[ "$status" -eq 0 ] || bad "a release into a new folder beside other files failed: $(cat "$scratch/out")"
[ "$(cat "$scratch/place/notes.txt" 2>/dev/null)" = mine ] || bad "the file beside the destination is gone"
is_release "$scratch/place/dist" first || bad "the relative destination, taken from where the script ran, is no release"
[ ! -e "$repo/dist" ] || bad "the relative destination was taken from the repository's root"
for run in first second; do
  MARK=$run
  release "$repo"
  [ "$status" -eq 0 ] || bad "the $run release into the repository's dist/ failed: $(cat "$scratch/out")"
  is_release "$repo/dist" "$run" || bad "the $run release into dist/ is not there whole"
done
MARK=again
release "$scratch" place/dist
[ "$status" -eq 0 ] || bad "a release over an earlier one failed: $(cat "$scratch/out")"
is_release "$scratch/place/dist" again || bad "the earlier release was not replaced"
MARK=first

# Destinations refused, their files left as they were: "where argument
# what-is-put-there-first" (- for nothing), and what a refusal must not
# lose. The repository itself as ".", a folder of other files as ".", and
# an earlier release with a file of someone else's beside it.
mkdir -p "$scratch/other" "$scratch/mixed"
echo keep >"$scratch/other/a.txt"
for name in $release_files; do echo old >"$scratch/mixed/$name"; done
echo keep >"$scratch/mixed/README"
# shellcheck disable=SC2086
for case in "$repo ." "$scratch/other ." "$scratch mixed" "$repo/src .."; do
  set -- $case
  before=$(cd "$1/$2" && find . -type f -not -path './.git/*' | sort | xargs cksum)
  release "$@"
  after=$(cd "$1/$2" && find . -type f -not -path './.git/*' | sort | xargs cksum)
  [ "$status" -ne 0 ] || bad "the release into $2 from $1 was not refused"
  grep -q "holds files that are not a release's" "$scratch/out" || bad "the refusal of $2 from $1 says: $(cat "$scratch/out")"
  [ "$before" = "$after" ] || bad "the refused release into $2 from $1 changed its files"
done
[ -z "$(git -C "$repo" status --porcelain)" ] || bad "a refused release changed the repository: $(git -C "$repo" status --porcelain)"

# A failed build fails the release, printing the end of its log, and puts
# nothing into the destination.
FAIL=windows release "$scratch" failed
[ "$status" -ne 0 ] || bad "a release with a failing build passed"
grep -q "undefined reference to frobnicate" "$scratch/out" || bad "the failed build's log is not shown: $(cat "$scratch/out")"
grep -q "windows build failed" "$scratch/out" || bad "the failed build is not named: $(cat "$scratch/out")"
[ -z "$(ls -A "$scratch/failed" 2>/dev/null)" ] || bad "a failed release left files: $(ls -A "$scratch/failed")"

# An interrupt, by each signal, stops every build and its children, and
# leaves nothing in the destination. (A background job's SIGINT is ignored
# unless it is set back.)
for signal in TERM INT HUP; do
  rm -f "$scratch/pids"/*
  (cd "$scratch" && exec env --default-signal=INT WAIT=yes "$repo/scripts/release.sh" stopped) >"$scratch/out" 2>&1 &
  script=$!
  tries=0
  started() { find "$scratch/pids" -type f | wc -l; }
  while [ "$(started)" -lt 3 ] && [ "$tries" -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
  [ "$(started)" -eq 3 ] || bad "the stand-in builds did not all start: $(cat "$scratch/out")"
  kill -s "$signal" "$script" 2>/dev/null || true
  status=0
  wait "$script" || status=$?
  [ "$status" -ne 0 ] || bad "the release stopped by SIG$signal ended with status 0"
  # Each stand-in build leads a session of its own: none of it may be left
  # but the dead, which their new parent may not have reaped yet.
  sleep 0.5
  # shellcheck disable=SC2013
  for session in $(cat "$scratch/pids"/*); do
    left=$(ps -eo sid=,stat=,args= | awk -v session="$session" '$1 == session && $2 !~ /^Z/')
    [ -z "$left" ] || { bad "SIG$signal left a build running: $left"; kill -TERM "-$session"; }
  done
  [ -z "$(ls -A "$scratch/stopped" 2>/dev/null)" ] || bad "the release stopped by SIG$signal left files: $(ls -A "$scratch/stopped")"
done

# A real release's zip: no entry carries the packer's user or group ids
# (the "ux" field 0x7875, or older Unix fields), so that a release by
# another user has the same bytes.
if [ -n "$real" ]; then
  zip="$real/lukuruutu-$version-windows-x86_64.zip"
  [ -f "$zip" ] || bad "no $zip"
  owners=$(unzip -Z -v "$zip" | grep -iE 'subfield with ID 0x(7875|7855|5855)|UID/GID' || true)
  [ -z "$owners" ] || bad "the release's zip stores the packer's ids: $owners"
fi

[ "$failures" -eq 0 ] || { echo "release tests: $failures failed"; exit 1; }
echo "release tests: destinations taken and refused, a failed build, interrupts by TERM, INT and HUP${real:+, no owners in the zip}"
