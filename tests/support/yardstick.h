// An independent reference for the computer's move: a plain recursive
// minimax written straight from the definition of a move's value, over a flat
// copy of the 81 cells. Used by the tests and the benchmark, never the game.
#pragma once

#include <cstdint>

#include "game/game_state.h"

struct YardstickMove {
  int column;                 // the column to take, 0 when the row holds no number
  std::uint64_t candidates;   // candidate moves generated at plies 2 to maxPly
  std::uint64_t leaves;       // those of them at maxPly, scored and never explored
};

// The move for the computer to make with the marker at (row, column) and the
// computer's total minus the player's at score, looking maxPly - 1 moves ahead.
YardstickMove Yardstick(const Grid& board, int row, int column, int score, int maxPly = 10);
