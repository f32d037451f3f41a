// Shared test helpers: positions drawn as text, a fixed tick count, and the
// game state back as the process starts it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "game/game_state.h"

// Every variable of the game state zero, as at process start; the records in
// the search's pools are freed.
void ResetGameState();

// The deal reads this tick count until the next call.
void FixTickCount(std::uint32_t ticks);

// Sets Board from nine rows of nine tokens: a number, "." for an empty cell,
// "#" for the marker. DealtBoard gets the numbers, MarkerCell under the marker
// (as at a game's first move; pass markerDealt to give it a number instead)
// and 0 under empty cells. Sets the marker and the scores; MaxSearchPly 10.
void LoadPosition(std::initializer_list<std::string_view> rows, int computerScore = 0, int playerScore = 0,
                  CellValue markerDealt = MarkerCell);

// Counts of the records waiting in the two pools.
int PooledMoveNodes();
int PooledPlyFrames();

// Whether the invariants of the game state hold: one MarkerCell, at the
// marker; every other cell its dealt number or EmptyCell.
bool StateIsConsistent();
