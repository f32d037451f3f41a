// lukuruutu: a number-grid game against the computer, in Finnish, for the
// text terminal. The program takes no arguments and reads no settings.
#include "console/console.h"
#include "console/terminal_device.h"
#include "game/turn_cycle.h"

int main() {
  OpenTerminalConsole();
  PlayGames();
  CloseConsole();   // the game's last screen stays; the terminal's mode comes back
  return 0;
}
