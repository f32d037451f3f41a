#!/bin/sh
# Checks the Debian package made from the build in $1 without installing it:
# that packing twice gives the same bytes, its fields and files, lintian
# where lintian is installed, and the program, manual page and README
# extracted into a temporary folder, the game played from there in tmux.
# Changes nothing on the system.
set -eu
build=$1
fail() { echo "package: $*" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lukuruutu-package-XXXXXX")
server="$scratch/tmux"
trap 'tmux -S "$server" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT

# Packed twice, a second apart: the file dates come from the last commit, not
# the clock, so the two must be the same to the byte.
# The package of this build's version: a folder may hold an older one too.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build/lukuruutu_${version}_"*.deb)
cp "$package" "$scratch/first.deb"
sleep 1
(cd "$build" && cpack -G DEB >/dev/null)
cmp -s "$package" "$scratch/first.deb" || fail "two packings of the same build differ"

# Fields: the dependencies come from the binary (shlibdeps), versioned.
[ "$(dpkg-deb -f "$package" Section)" = games ] || fail "section is not games"
depends=$(dpkg-deb -f "$package" Depends)
for library in libc6 libstdc++6 libgcc-s1; do
  case ", $depends" in
    *", $library (>= "*) ;;
    *) fail "no versioned dependency on $library: $depends" ;;
  esac
done

# Files: exactly these, the manual page and changelog compressed.
dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print $6}' | sort > "$scratch/files"
{
  printf '%s\n' ./usr/games/lukuruutu ./usr/share/doc/lukuruutu/README.md.gz ./usr/share/doc/lukuruutu/changelog.gz \
    ./usr/share/doc/lukuruutu/copyright ./usr/share/man/man6/lukuruutu.6.gz
  sed -n 's/.*](docs\/\([^)]*\.png\)).*/.\/usr\/share\/doc\/lukuruutu\/docs\/\1/p' "$(dirname "$0")/../README.md"
} | sort | diff -u - "$scratch/files" || fail "unexpected files"
[ -n "$(dpkg-deb -f "$package" Homepage)" ] || fail "no Homepage field"

root="$scratch/root"
dpkg-deb -x "$package" "$root"
program="$root/usr/games/lukuruutu"
readelf -S "$program" | grep -q '\.symtab' && fail "the program is not stripped"
readelf -d "$program" | grep -q 'BIND_NOW' || fail "the program is not linked with -z now"
gzip -t "$root/usr/share/doc/lukuruutu/changelog.gz"
# The changelog is signed by the package's maintainer.
maintainer=$(dpkg-deb -f "$package" Maintainer)
zcat "$root/usr/share/doc/lukuruutu/changelog.gz" | grep -qF -- " -- $maintainer  " ||
  fail "the changelog is not signed by $maintainer"
# The README, with its table of what the game's texts mean.
zcat "$root/usr/share/doc/lukuruutu/README.md.gz" | grep -qF "| Odota. Mietin. | Wait. I am thinking. |" ||
  fail "the README's translation table is not in the package"
# Every file the README links is installed beside it: its pictures are, and
# the documents of the source tree (CONTRIBUTING.md, docs/browser.md) are
# named in it as text, not linked.
for link in $(zcat "$root/usr/share/doc/lukuruutu/README.md.gz" | grep -o '](\([^):]*\))' | sed 's/^](\(.*\))$/\1/'); do
  [ -f "$root/usr/share/doc/lukuruutu/$link" ] || fail "the README links $link, which the package lacks"
done
grep -q 'MIT\|Expat' "$root/usr/share/doc/lukuruutu/copyright" || fail "no licence in the copyright file"
warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/lukuruutu.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page: $warnings"

if command -v lintian >/dev/null 2>&1; then
  # Only the maintainer's address may be what the builder has not set.
  status=0
  lintian --display-info --fail-on error,warning,info --suppress-tags bogus-mail-host "$package" \
    > "$scratch/lintian" 2>&1 || status=$?
  grep -v 'root privileges' "$scratch/lintian" || true
  [ "$status" -eq 0 ] || fail "lintian found errors, warnings or information tags"
else
  echo "package: lintian is not installed; not run"
fi

# One version everywhere: the program's, the manual page's, the changelog's
# newest entry's.
[ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "the package's version is not the build's $version"
[ "$("$program" --version | head -n 1)" = "lukuruutu $version" ] || fail "--version does not say the package's version"
zcat "$root/usr/share/man/man6/lukuruutu.6.gz" | head -n 1 | grep -qF "\"lukuruutu $version\"" ||
  fail "the manual page is not of version $version: $(zcat "$root/usr/share/man/man6/lukuruutu.6.gz" | head -n 1)"
zcat "$root/usr/share/doc/lukuruutu/changelog.gz" | head -n 1 | grep -q "^lukuruutu ($version) " ||
  fail "the changelog's newest entry is not version $version: $(zcat "$root/usr/share/doc/lukuruutu/changelog.gz" | head -n 1)"

# The extracted game in a terminal: its screen, then Escape and a legal move.
tmux -S "$server" -f /dev/null new-session -d -s game -x 82 -y 30 \
  "'$program'; echo \$? > '$scratch/status'; sleep 60"
shown=""
for _ in $(seq 100); do
  if tmux -S "$server" capture-pane -p -t game | grep -q "^Koneen pisteet: 0 Pelaajan pisteet: 0"; then shown=yes; break; fi
  sleep 0.1
done
tmux -S "$server" send-keys -t game Escape
tmux -S "$server" send-keys -t game -l 123456789
for _ in $(seq 100); do [ -s "$scratch/status" ] && break; sleep 0.1; done
[ "$shown" = yes ] || fail "the packaged game showed no screen"
[ "$(cat "$scratch/status" 2>/dev/null)" = 0 ] || fail "the packaged game did not end with status 0"
echo "package: fields, files, lintian, and the packaged game played from a temporary folder"
