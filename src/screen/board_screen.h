// The game screen: instructions, the grid with its row and column numbers,
// and both scores, drawn from scratch from the game state.
#pragma once

// Clears the console and draws the whole screen; the cursor ends at the start
// of the line below the scores, where messages then stack up.
void DrawScreen();
