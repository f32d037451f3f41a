// The computer's move: an exhaustive ten-ply minimax over the marker's row,
// played out on the live board and taken back, with no recursion.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the waiting message, searches, and either takes the best column of
// the marker's row or, when the row holds no number, ends the game.
void ComputerMove();

// Where the search's records come from when a pool is empty: general dynamic
// memory in the game; tests make it fail. Returns nullptr when out of memory.
extern void* (*AllocateRecord)(std::size_t size);

// Counts, for tests and the benchmark: records ever taken from dynamic memory,
// and MoveNodes taken from their pool by the last search.
extern std::uint32_t RecordsAllocated;
extern std::uint64_t MoveNodesTaken;
