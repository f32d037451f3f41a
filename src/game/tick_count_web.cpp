// The tick count in a browser: the page's tick source (web/worker.js), which
// is the wall clock in milliseconds, or the tick counts of the game that the
// page kept when it replays that game after a reload.
#include <emscripten/emscripten.h>

#include "game/tick_count.h"

EM_JS(std::uint32_t, PageTicks, (), { return PageChannel.tick(); });

std::uint32_t SystemTickCount() { return PageTicks(); }
