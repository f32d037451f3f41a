// The points where the tests and the benchmark reach into the search: where
// its records come from, how many it took, and which of its two paths it
// runs. The game only sets their defaults. Each is a plain variable, so that
// no call in the game pays for it.
#pragma once

#include <cstddef>
#include <cstdint>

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
