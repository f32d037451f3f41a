// A player of whole games for the end-to-end tests, on any screen: what one
// screen shows, read back; a wait until the game waits for a key; a random
// player whose every computer reply is checked against the recursive
// yardstick for the position it answered, and each game end and result
// against the rules.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "game/game_state.h"
#include "screen_session.h"

// What one screen shows.
struct Shown {
  Grid grid{};
  int row = 0, column = 0;   // the marker
  int computer = 0, player = 0;
  std::string below[2];   // the two lines under the scores
};

// Reads a screen that shows the grid with one marker and the scores.
bool Parse(const std::vector<std::string>& screen, Shown& shown);

// The screen once the program waits for a key with the cursor below the
// scores (or below a message) and the grid differs from the one before.
Shown Settle(ScreenSession& screen, const Grid* previous);

// Plays one game to its result with a random player; returns whether the
// computer was the side left without a move.
// Types the marker's own row first and a key during the first search when
// typeAhead, and checks what they show.
bool PlayOneGame(ScreenSession& screen, Shown now, std::mt19937& random, bool typeAhead);

// Checks a game's first screen on a window at least 82 columns wide, line by
// line: the instructions, the grid's frame, both scores 0, the cursor at the
// start of the row below them.
void CheckFirstScreen(const Capture& shown);

// Whether the deal of a tick count from first to last (its low 32 bits) is grid.
bool DealtByATickIn(const Grid& grid, std::uint64_t first, std::uint64_t last);

// Checks the result and the prompt under the scores.
void CheckResult(const Shown& shown);

// Checks the deal after a result: opened by the side that was to move, the
// computer when computerStuck (one cell already empty), else the player.
void CheckNextDeal(const Shown& next, bool computerStuck);

// The random player's seed: LUKURUUTU_PLAY_SEED, or a new one.
unsigned PlaySeed();

// The whole-game scenario, on any screen: from the first screen a game to
// its result with the random player, Escape at the prompt (the next deal,
// opened by the side that was to move), then Escape and the digits 1 to 9,
// the first legal one of which ends the program. Returns the next deal, for
// the caller to check the end against.
Shown PlayToTheResultThenQuit(ScreenSession& screen, std::mt19937& random);
