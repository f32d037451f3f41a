// A new game and its deal: a fresh grid of random numbers from a generator
// seeded by the millisecond tick count read at the start of every deal.
#pragma once

#include <cstdint>

void NewGame();
void DealBoard();   // NewGame's own step
void ReseedFromClock();
std::uint32_t RandomBelow(std::uint32_t n);   // uniform 0..n-1, n > 0
