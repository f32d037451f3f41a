// The program's main routine: games one after another, each a cycle of the
// computer's half, a redraw and the player's half, until Escape.
#pragma once

// Sets the program-wide state once, before the first game.
void InitProgram();
// Plays games until the player has asked to quit; returns after the legal
// move that followed the request. The console must be open.
void PlayGames();
