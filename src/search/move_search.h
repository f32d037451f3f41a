// The computer's move: an exhaustive minimax, MaxSearchPly plies deep, over
// the marker's row, played out on the live board and taken back, with no
// recursion; and the same search for the player, as a hint.
#pragma once

// Writes the waiting message, searches, and either takes the best column of
// the marker's row or, when the row holds no number, ends the game.
void ComputerMove();

// Runs the search once on a small position of its own and leaves the game's
// state as it was: for a platform whose code gets fast only once it has run
// (WebAssembly in a browser), before the player's first move.
void WarmUpSearch();

// The row that the computer's search would take for the player now.
struct PlayerHint {
  int row;       // 1..9; 0 when the marker's column holds no number
  bool valued;   // false when the column held one number, taken unvalued
  int value;     // the row's value: the player's total minus the computer's, as the search backs it up
};

// The computer's search, MaxSearchPly deep, run for the player on the
// position mirrored: rows and columns exchanged, the two scores exchanged,
// the player to move as the computer. Writes nothing and leaves the game's
// state as it was; the pools may have grown.
PlayerHint HintForPlayer();
