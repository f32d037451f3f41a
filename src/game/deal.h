// A new game and its deal: a fresh grid of random numbers from a generator
// seeded by the millisecond tick count read at the start of every deal.
#pragma once

#include <cstdint>

void NewGame();
void DealBoard();   // NewGame's own step
void ReseedFromClock();
std::uint32_t RandomBelow(std::uint32_t n);   // uniform 0..n-1, n > 0

// Where the tick count comes from: a monotonic millisecond clock in the game;
// tests point it at a fixed count so that a deal can be reproduced.
extern std::uint32_t (*ReadTickCount)();
std::uint32_t MonotonicMilliseconds();
