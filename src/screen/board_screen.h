// The game screen: instructions, the grid with its row and column numbers,
// and both scores, drawn from scratch from the game state.
#pragma once

// Clears the console and draws the whole screen; the cursor ends at the start
// of the line below the scores, where messages then stack up.
void DrawScreen();

// The layout, in characters. A row line is the row number right-aligned in
// RowNumberWidth, a "!" right-aligned in BarWidth, then nine cells of
// CellWidth each; so the grid's cells start after GridMargin characters.
constexpr int RowNumberWidth = 5;
constexpr int BarWidth = 2;
constexpr int GridMargin = RowNumberWidth + BarWidth;
constexpr int CellWidth = 6;
// Screen lines, counted from 1: the row line of grid row r, and the score line.
constexpr int RowLine(int row) { return 4 + 2 * row; }
constexpr int ScoreLine = 24;
