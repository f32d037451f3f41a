// lukuruutu: a number-grid game against the computer, in Finnish, for the
// text terminal. The game takes no arguments and reads no settings; --help
// and --version answer before it starts.
#include "console/console.h"
#include "console/system_console.h"
#include "game/command_line.h"
#include "game/turn_cycle.h"

int main(int argc, char** argv) {
  if (argc > 1) return AnswerArguments(argc, argv);
  OpenSystemConsole();
  PlayGames();
  CloseConsole();   // the game's last screen stays; the terminal's mode comes back
  return 0;
}
