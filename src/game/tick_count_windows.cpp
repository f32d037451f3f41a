// The tick count on Windows: GetTickCount, milliseconds since the system
// started, in 32 bits that wrap after 49.7 days.
#include <windows.h>

#include "game/tick_count.h"

std::uint32_t SystemTickCount() { return GetTickCount(); }
