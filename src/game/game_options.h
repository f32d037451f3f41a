// What the command line may change in the game: how deep the computer looks,
// as a level, and whether a key shows the player a hint. Left as they are,
// the game is the one it always was: the deepest search, no hints.
#pragma once

#include <cstdint>

// The levels, from the easiest up: each the depth of the computer's search,
// MaxSearchPly, the player's move counting as the first ply. The deepest is
// the game's own search, and the level when none is chosen. The depths were
// chosen from whole games of simple players against each depth
// (bench/level_games.cpp, docs/levels.md).
constexpr std::int16_t LevelSearchPlies[] = {2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr int LowestLevel = 1;
constexpr int HighestLevel = static_cast<int>(sizeof LevelSearchPlies / sizeof LevelSearchPlies[0]);

// MaxSearchPly at level 1..HighestLevel.
constexpr std::int16_t SearchPlyOfLevel(int level) { return LevelSearchPlies[level - LowestLevel]; }

struct GameOptions {
  int level = HighestLevel;   // LowestLevel..HighestLevel
  bool hints = false;         // the hint key shows the search's row for the player
};
