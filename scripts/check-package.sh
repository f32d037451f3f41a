#!/bin/sh
# Builds the Debian package from the build in $1, installs it, plays the
# installed game once in tmux (Escape and a legal move), checks its manual
# page, and removes the package again. Needs root (or sudo).
set -eu
build=$1
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/lukuruutu_*.deb)
$sudo dpkg -i "$package" >/dev/null
trap '$sudo dpkg -r lukuruutu >/dev/null' EXIT

man -w lukuruutu >/dev/null
[ -x /usr/games/lukuruutu ]

scratch=$(mktemp -d)
server="lukuruutu-package-$$"
tmux -L "$server" -f /dev/null new-session -d -s game -x 82 -y 30 \
  "/usr/games/lukuruutu; echo \$? > $scratch/status; sleep 60"
shown=""
for _ in $(seq 100); do
  if tmux -L "$server" capture-pane -p -t game | grep -q "^Koneen pisteet: 0 Pelaajan pisteet: 0"; then shown=yes; break; fi
  sleep 0.1
done
tmux -L "$server" send-keys -t game Escape
tmux -L "$server" send-keys -t game -l 123456789
for _ in $(seq 100); do [ -s "$scratch/status" ] && break; sleep 0.1; done
status=$(cat "$scratch/status" 2>/dev/null || echo none)
tmux -L "$server" kill-server
rm -rf "$scratch"
[ "$shown" = yes ] || { echo "the installed game showed no screen"; exit 1; }
[ "$status" = 0 ] || { echo "the installed game ended with status $status"; exit 1; }
echo "package: installed, played, removed"
