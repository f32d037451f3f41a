// An independent reference for the player's hint: a plain recursive minimax
// for the player's side, written straight from the definition of a move's
// value as the computer's search has it, the sides' parts exchanged, over a
// flat copy of the 81 cells. Used by the tests, never the game.
#pragma once

#include "game/game_state.h"

struct PlayerYardstickMove {
  int row;       // the row to take, 0 when the column holds no number
  bool valued;   // false when the column held one number, taken without valuing it
  int value;     // the row's value: the player's total minus the computer's
};

// The row for the player to take with the marker at (row, column) and the
// computer's total minus the player's at score, looking maxPly - 1 moves
// ahead: the lowest row of the greatest value for the player.
PlayerYardstickMove PlayerYardstick(const Grid& board, int row, int column, int score, int maxPly);
