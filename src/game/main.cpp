// lukuruutu: a number-grid game against the computer, in Finnish, for the
// text terminal. With no arguments it is the game as it always was; --level
// and --hints change how deep the computer looks and add a hint key, and
// --help and --version answer before it starts.
#include "console/console.h"
#include "console/system_console.h"
#include "game/command_line.h"
#include "game/turn_cycle.h"

int main(int argc, char** argv) {
  GameOptions options;
  if (argc > 1) {
    const int status = ReadArguments(argc, argv, options);
    if (status != StartTheGame) return status;
  }
  OpenSystemConsole();
  PlayGames(options);
  CloseConsole();   // the game's last screen stays; the terminal's mode comes back
  return 0;
}
