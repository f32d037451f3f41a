// The whole state of the game: one block of program-wide variables that every
// subsystem reads and writes by name. Nothing here is handed from procedure to
// procedure; all of it has static storage and is zero when the process starts.
#pragma once

#include <cstdint>

// One cell of a grid: a number -15..15 that can still be taken, or a sentinel.
using CellValue = std::int16_t;

constexpr int BoardSize = 9;
constexpr CellValue EmptyCell = -32768;   // the marker has stood here and left
constexpr CellValue MarkerCell = 32767;   // the marker stands here

// A 9 x 9 grid indexed (row, column), both 1..9, stored row by row.
struct Grid {
  CellValue cells[BoardSize * BoardSize];   // row 1 columns 1..9, then row 2, ...

  CellValue& operator()(int row, int column) { return cells[Offset(row, column)]; }
  CellValue operator()(int row, int column) const { return cells[Offset(row, column)]; }

  static constexpr int Offset(int row, int column) { return (row - 1) * BoardSize + (column - 1); }

  bool operator==(const Grid&) const = default;
};

// True for a cell that holds a number rather than a sentinel.
inline bool IsNumber(CellValue value) { return value != EmptyCell && value != MarkerCell; }

struct MoveNode;   // the search's records; their layout is the search's own
struct PlyFrame;

extern Grid Board;                   // the live grid
extern Grid DealtBoard;              // the grid as dealt, MarkerCell on the starting cell
extern std::uint8_t MarkerRow;       // the marker's row, 1..9 (0 before the first deal)
extern std::uint8_t MarkerCol;       // the marker's column, 1..9 (0 before the first deal)
extern std::int16_t ComputerScore;   // sum of the numbers the computer took this game
extern std::int16_t PlayerScore;     // sum of the numbers the player took this game
extern bool ComputerToMove;          // the computer makes the next move; carried into the next game
extern bool GameOver;                // the side to move has nothing left on its line
extern bool QuitRequested;           // Escape was pressed; never cleared
extern std::int16_t SearchPly;       // the search's current depth, 1 = the root
extern std::int16_t MaxSearchPly;    // the search's depth limit, 10 from InitProgram on
extern PlyFrame* PlyFramePool;       // free PlyFrame records, linked through parent
extern MoveNode* MoveNodePool;       // free MoveNode records, linked through next
