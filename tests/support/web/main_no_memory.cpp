// The page's game with no memory for the search's records: the first search
// that needs one reports exhausted memory, as the game does when it runs out.
#include <cstdlib>

#include "console/console.h"
#include "console/system_console.h"
#include "game/turn_cycle.h"
#include "search/search_seams.h"

namespace {

void* NoMemory(std::size_t /*size*/) { return nullptr; }

}   // namespace

int main() {
  OpenSystemConsole();
  AllocateRecord = NoMemory;
  PlayGames();
  CloseConsole();
  std::exit(0);
}
