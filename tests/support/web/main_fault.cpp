// The page's game with a fault in it: the first search, the reply to the
// player's first move, traps, as a bug in the game would. The page must say
// that the game stopped, over its last screen.
#include <cstdlib>

#include "console/console.h"
#include "console/system_console.h"
#include "game/turn_cycle.h"
#include "search/search_seams.h"

namespace {

[[noreturn]] void* Trap(std::size_t /*size*/) { __builtin_trap(); }

}   // namespace

int main() {
  OpenSystemConsole();
  AllocateRecord = Trap;
  PlayGames();
  CloseConsole();
  std::exit(0);
}
