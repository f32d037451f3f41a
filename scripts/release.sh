#!/bin/sh
# Makes a release of the commit that is checked out, into dist/ (or $1):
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
set -eu
cd "$(dirname "$0")/.."
fail() { echo "release: $*" >&2; exit 1; }

[ -z "$(git status --porcelain)" ] || fail "the work tree has changes: a release is made of a commit alone"
dist=$(mkdir -p "${1:-dist}" && cd "${1:-dist}" && pwd)
version=$(sed -n 's/^project(lukuruutu VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt"
others=$(grep -ho 'lukuruutu[_-][0-9][0-9.]*[0-9]' README.md CONTRIBUTING.md docs/*.md packaging/README-windows.txt |
  grep -v "^lukuruutu[_-]$version\$" || true)
[ -z "$others" ] || fail "the documents name another version than $version: $others"
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
jobs=$(nproc)
builds="build-release"
rm -rf "$builds" "${dist:?}"/*
mkdir -p "$builds"

# The three builds side by side, each with its log.
native() {
  cmake -S . -B "$builds/native" -DCMAKE_BUILD_TYPE=Release -DLUKURUUTU_TESTS=OFF -DLUKURUUTU_WERROR=ON
  cmake --build "$builds/native" -j "$jobs"
  (cd "$builds/native" && cpack -G DEB)
  cp "$builds/native/lukuruutu_${version}_amd64.deb" "$dist/"
}
windows() {
  cmake -S . -B "$builds/windows" --toolchain cmake/mingw-w64-x86_64.cmake -DLUKURUUTU_TESTS=OFF -DLUKURUUTU_WERROR=ON
  cmake --build "$builds/windows" -j "$jobs"
  (cd "$builds/windows" && cpack)
  cp "$builds/windows/lukuruutu-$version-windows-x86_64.zip" "$dist/"
}
web() {
  emcmake cmake -S . -B "$builds/web" -DCMAKE_BUILD_TYPE=Release -DLUKURUUTU_WERROR=ON
  cmake --build "$builds/web" -j "$jobs"
  cp "$builds/web/lukuruutu.html" "$dist/"
  tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --mode=a+rX,u+w,go-w \
    --transform "s,^hosted,lukuruutu-$version-web," -C "$builds/web" -cf - hosted |
    gzip -9 -n >"$dist/lukuruutu-$version-web.tar.gz"
}
for build in native windows web; do
  ("$build" >"$builds/$build.log" 2>&1; echo $? >"$builds/$build.status") &
done
wait
for build in native windows web; do
  [ "$(cat "$builds/$build.status")" -eq 0 ] || { cat "$builds/$build.log" >&2; fail "the $build build failed"; }
done

git archive --format=tar --prefix="lukuruutu-$version/" HEAD | gzip -9 -n >"$dist/lukuruutu-$version-source.tar.gz"

(cd "$dist" && sha256sum -- *.deb *.zip *.html *.tar.gz >SHA256SUMS)
echo "release $version of $(git rev-parse --short HEAD) in $dist:"
cat "$dist/SHA256SUMS"
