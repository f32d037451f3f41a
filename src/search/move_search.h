// The computer's move: an exhaustive ten-ply minimax over the marker's row,
// played out on the live board and taken back, with no recursion.
#pragma once

// Writes the waiting message, searches, and either takes the best column of
// the marker's row or, when the row holds no number, ends the game.
void ComputerMove();

// Runs the search once on a small position of its own and leaves the game's
// state as it was: for a platform whose code gets fast only once it has run
// (WebAssembly in a browser), before the player's first move.
void WarmUpSearch();
