// The player's turn: keys 1 to 9 take a number from the marker's column.
#pragma once

// Reads keys until the player has made one legal move, and makes it. Escape
// only records the wish to quit; the turn still ends with a legal move.
void ReadPlayerMove();
// Takes the cell [row, column] for the player if it holds a number; otherwise
// writes why not. Returns whether the move was made.
bool TakePlayerCell(int row, int column);
