// The player's turn: keys 1 to 9 take a number from the marker's column.
#pragma once

#include <cstdint>

// The key that, with hints on, shows the row the computer's search would take
// for the player; otherwise it is one more key that shows the digit hint.
constexpr std::uint8_t HintKey = '?';
// Hints on: false, as the game always was, unless the command line asked.
extern bool HintKeyShowsHint;

// Reads keys until the player has made one legal move, and makes it. Escape
// only records the wish to quit; the turn still ends with a legal move.
// With hints on, HintKey writes the search's row for the player below the
// other messages, and the turn goes on.
void ReadPlayerMove();
// Takes the cell [row, column] for the player if it holds a number; otherwise
// writes why not. Returns whether the move was made.
bool TakePlayerCell(int row, int column);
