// Reads the game's screen back: the fields of the grid and the score line,
// from the rows of text that the in-memory console or tmux shows.
#pragma once

#include <string>
#include <vector>

#include "game/game_state.h"

// The CellWidth characters of grid column 1..9 in a row line, blanks filled
// in where the line ends early.
std::string CellField(const std::string& rowLine, int column);

// Reads the grid (row lines 6, 8, ..., 22): a number, an empty field or the
// marker's "####" in each cell. False when a row line is not (yet) what the
// game draws there.
bool ReadGrid(const std::vector<std::string>& screen, Grid& grid);

// The first row whose cell in column holds a number; 0 when none does.
int FirstNumberRow(const Grid& grid, int column);

// A row of the marker's column that holds a number, as the screen shows it:
// the player's legal move. 0 when the grid cannot be read or has none.
int LegalRow(const std::vector<std::string>& screen);

// The screen as the game draws it, from what another view of the board
// shows: cells, row by row and BoardSize to a row, each a cell's text (a
// number, the marker's "####", "" for an empty cell), then the score line and
// the messages under it. Blank lines stand where the instructions do; the
// last line is the last message's.
std::vector<std::string> ScreenOf(const std::vector<std::string>& cells, const std::string& scores,
                                  const std::vector<std::string>& messages);

// Reads the score line; false when it is not one.
bool ReadScores(const std::string& line, int& computer, int& player);
