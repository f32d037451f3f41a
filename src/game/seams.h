// The points where code outside the game reaches into it: the tests and the
// benchmark point them elsewhere or read them; the game itself only sets their
// defaults. Each is a plain variable so that no call in the game pays for it.
#pragma once

#include <cstddef>
#include <cstdint>

// Where the deal's tick count comes from: the platform's millisecond tick
// count in the game; a fixed count in tests, so that a deal can be reproduced.
extern std::uint32_t (*ReadTickCount)();
// The platform's tick count: milliseconds since the system started, in 32
// bits that wrap (GetTickCount on Windows, the monotonic clock elsewhere).
std::uint32_t SystemTickCount();

// Where the search's records come from when a pool is empty: general dynamic
// memory in the game; a failing allocator in tests. Returns nullptr when out
// of memory.
extern void* (*AllocateRecord)(std::size_t size);

// Records ever taken from dynamic memory, and MoveNodes taken from their pool
// by the last search: the counts that the tests and the benchmark check.
extern std::uint32_t RecordsAllocated;
extern std::uint64_t MoveNodesTaken;

// Makes the search run its steps with the ply read at run time, as it does
// at depths other than ten, so that tests can hold the two paths side by side.
extern bool SearchAtAnyPly;
