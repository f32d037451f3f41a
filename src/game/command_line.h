// The answers given before the game starts, and the options it starts with:
// --help and --version answer the way every command does, --level and
// --hints are read into the options, and anything else is refused before a
// screen is drawn.
#pragma once

#include "game/game_options.h"

// What ReadArguments returns when the game is to start.
constexpr int StartTheGame = -1;

// Reads the arguments argv[1..argc-1] into options, or answers them on
// standard output or standard error. Returns StartTheGame, or the exit
// status: 0 for --help (whatever follows it) and --version, 2 for anything
// wrong, the options then as they were.
int ReadArguments(int argc, char** argv, GameOptions& options);
