// The point where the tests reach into the deal: where its tick count comes
// from. The game itself only sets its default. A plain variable, so that no
// call in the game pays for it.
#pragma once

#include <cstdint>

// Where the deal's tick count comes from: the platform's millisecond tick
// count in the game; a fixed count in tests, so that a deal can be reproduced.
extern std::uint32_t (*ReadTickCount)();
// The platform's tick count: milliseconds since the system started, in 32
// bits that wrap (GetTickCount on Windows, the monotonic clock elsewhere).
std::uint32_t SystemTickCount();
