// The computer's move: an exhaustive ten-ply minimax over the marker's row,
// played out on the live board and taken back, with no recursion.
#pragma once

// Writes the waiting message, searches, and either takes the best column of
// the marker's row or, when the row holds no number, ends the game.
void ComputerMove();
