// The tick count in a browser: the wall clock in milliseconds, whose low 32
// bits differ from visit to visit. (A page's own clock starts at its load,
// so it would deal one of only a few hundred grids.)
#include <emscripten/emscripten.h>

#include "game/tick_count.h"

EM_JS(std::uint32_t, WallClockTicks, (), { return Date.now() % 4294967296 >>> 0; });

std::uint32_t SystemTickCount() { return WallClockTicks(); }
