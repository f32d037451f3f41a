// The answers given before the game starts: the game takes no arguments, but
// --help and --version answer the way every command does, and anything else
// is refused before a screen is drawn.
#pragma once

// Answers the arguments argv[1..argc-1] (at least one) on standard output or
// standard error; returns the exit status: 0 for --help (whatever follows it)
// and --version, 2 for anything else.
int AnswerArguments(int argc, char** argv);
