// lukuruutu in a browser page: the game as on the other platforms, after a
// warm-up of the search. The browser compiles the search's optimised code
// only once the search has run; without the warm-up the first reply of a
// visit would take two or three times as long as the later ones.
#include <cstdlib>

#include "console/console.h"
#include "console/system_console.h"
#include "game/turn_cycle.h"
#include "search/move_search.h"

// On the page's key-wait list (web/CMakeLists.txt): a new name goes there too.
int main() {
  OpenSystemConsole();
  WarmUpSearch();
  PlayGames();
  CloseConsole();   // the game's last screen stays, taking no more keys
  // Once a key wait has suspended main, its return ends nothing: the exit
  // tells the page.
  std::exit(0);
}
