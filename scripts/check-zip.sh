#!/bin/sh
# Packs the Windows zip from the MinGW build in $1 and checks it: one folder
# lukuruutu-VERSION/ holding the program, README.txt and LICENSE.txt; the
# text files with CR LF line ends and the README translating every text of
# the game; the program stripped, with its version resource and an icon
# of four sizes;
# and packing twice gives the same bytes, with no user or group ids of the
# packer in its entries (no "ux" or other Unix extra field), so that
# builders as different users make the same zip too.
set -eu
build=$1
fail() { echo "zip: $*" >&2; exit 1; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lukuruutu-zip-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The zip of this build's version: a folder may hold an older one too.
version=lukuruutu-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
(cd "$build" && cpack >/dev/null)
zip=$(cd "$build" && pwd)/$version-windows-x86_64.zip
[ -f "$zip" ] || fail "cpack made no $version-windows-x86_64.zip"
cp "$zip" "$scratch/first.zip"
sleep 1
(cd "$build" && cpack >/dev/null)
cmp -s "$zip" "$scratch/first.zip" || fail "two packings of the same build differ"
owners=$(unzip -Z -v "$zip" | grep -iE 'subfield with ID 0x(7875|7855|5855)|UID/GID' || true)
[ -z "$owners" ] || fail "the zip stores the packer's user and group ids: $owners"

(cd "$scratch" && cmake -E tar xf "$zip")
contents=$(cd "$scratch" && find "$version" -type f | sort | tr '\n' ' ')
[ "$contents" = "$version/LICENSE.txt $version/README.txt $version/lukuruutu.exe " ] ||
  fail "the zip holds: $contents"
folder="$scratch/$version"
for text in README.txt LICENSE.txt; do
  lines=$(wc -l < "$folder/$text")
  [ "$(grep -c "$(printf '\r')\$" "$folder/$text")" -eq "$lines" ] || fail "$text has lines not ended by CR LF"
done
# Every text the game shows, each with its translation under it: the texts
# as the tests know them, and the score line's two words, found in the
# README with its lines joined.
readme=$(tr -s ' \r\n' '   ' <"$folder/README.txt")
texts="$(dirname "$0")/../tests/support/texts.h"
{
  sed -n 's/.*"\(.*\)";$/\1/p' "$texts"
  printf '%s\n' "Koneen pisteet:" "Pelaajan pisteet:"
} | while IFS= read -r text; do
  case $readme in
    *" $text "*) ;;
    *) fail "README.txt does not translate \"$text\"" ;;
  esac
done
headers=$(x86_64-w64-mingw32-objdump -h "$folder/lukuruutu.exe")
echo "$headers" | grep -q '\.debug_' && fail "lukuruutu.exe is not stripped"
echo "$headers" | grep -q '\.rsrc' || fail "lukuruutu.exe has no resources"
strings -el "$folder/lukuruutu.exe" | grep -qx "${version#lukuruutu-}" || fail "lukuruutu.exe has no version resource"
# The icon: an image for each size that Windows shows (a 0 in an entry's
# width byte means 256), the largest one a PNG, in the program too.
icon="$(dirname "$0")/../packaging/lukuruutu.ico"
count=$(od -An -tu2 -j4 -N2 "$icon" | tr -d ' ')
sizes=$(for entry in $(seq 0 $((count - 1))); do od -An -tu1 -j $((6 + 16 * entry)) -N1 "$icon"; done |
  tr -d ' ' | sed 's/^0$/256/' | sort -n | tr '\n' ' ')
[ "$sizes" = "16 32 48 256 " ] || fail "the icon's images are ${sizes}pixels wide, not 16 32 48 256"
grep -qaF IHDR "$folder/lukuruutu.exe" || fail "lukuruutu.exe lacks the icon's 256-pixel image"
echo "zip: one folder, CR LF texts with the translations, a stripped program with its version and icon, the same bytes twice, no owners"
