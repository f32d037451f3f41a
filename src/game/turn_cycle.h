// The program's main routine: games one after another, each a cycle of the
// computer's half, a redraw and the player's half, until Escape.
#pragma once

#include "game/game_options.h"

// Sets the program-wide state once, before the first game.
void InitProgram();
// The main routine: InitProgram, then games until the player has asked to
// quit; returns after the legal move that followed the request. The console
// must be open. Options other than the defaults change the search's depth
// and the hint key, and nothing else.
void PlayGames(const GameOptions& options = {});
// The options' part in the game state, after InitProgram: MaxSearchPly from
// the level, and the hint key.
void UseOptions(const GameOptions& options);

// The steps of one game, for the main routine and for tests that start a game
// from a position of their own.
void PlayGame();         // deal, draw, play the turns, announce the result
void PlayTurns();        // cycles until the game is over or the player has asked to quit
void AnnounceResult();   // the result, the prompt, and the key that deals the next game
