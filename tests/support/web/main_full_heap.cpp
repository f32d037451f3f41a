// The page's game with its heap already full: every block that malloc still
// gives is taken, and kept, before the game begins, so that the warm-up's
// search, the first to ask for records, finds none in the heap itself.
#include <cstdlib>

#include "console/console.h"
#include "console/system_console.h"
#include "game/turn_cycle.h"
#include "search/move_search.h"

namespace {

// The blocks, each linked to the one before: kept, so that no compiler may
// take an allocation for unused and leave it out.
void* Kept = nullptr;

void FillTheHeap() {
  for (std::size_t size = std::size_t{1} << 20; size >= sizeof(void*); size /= 2)
    for (void* block; (block = std::malloc(size)) != nullptr; Kept = block) *static_cast<void**>(block) = Kept;
}

}   // namespace

int main() {
  OpenSystemConsole();
  FillTheHeap();
  WarmUpSearch();
  PlayGames();
  CloseConsole();
  std::exit(0);
}
