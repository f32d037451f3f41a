// The reference minimax: the value of a move at the deepest ply is its score;
// at a lower ply it is ten times its score when the side to move next has
// nothing to take, else the best of the next ply's values for that side.
#include "yardstick.h"

namespace {

struct Position {
  CellValue cells[81];
  int row, column, maxPly;
  std::uint64_t candidates, leaves;
};

int Cell(int row, int column) { return (row - 1) * 9 + (column - 1); }

int Value(Position& p, int ply, int score) {
  if (ply == p.maxPly) return score;
  const bool computer = (ply + 1) % 2 == 0;
  int best = computer ? -32767 : 32767;
  bool any = false;
  for (int index = 1; index <= 9; ++index) {
    int row = computer ? p.row : index, column = computer ? index : p.column;
    CellValue taken = p.cells[Cell(row, column)];
    if (taken == EmptyCell || taken == MarkerCell) continue;
    any = true;
    ++p.candidates;
    if (ply + 1 == p.maxPly) ++p.leaves;
    int fromRow = p.row, fromColumn = p.column;
    p.cells[Cell(fromRow, fromColumn)] = EmptyCell;
    p.cells[Cell(row, column)] = MarkerCell;
    p.row = row;
    p.column = column;
    int value = Value(p, ply + 1, computer ? score + taken : score - taken);
    p.row = fromRow;
    p.column = fromColumn;
    p.cells[Cell(row, column)] = taken;
    p.cells[Cell(fromRow, fromColumn)] = MarkerCell;
    if (computer ? value > best : value < best) best = value;
  }
  return any ? best : score * 10;
}

}   // namespace

YardstickMove Yardstick(const Grid& board, int row, int column, int score, int maxPly) {
  Position p{};
  for (int i = 0; i < 81; ++i) p.cells[i] = board.cells[i];
  p.row = row;
  p.column = column;
  p.maxPly = maxPly;
  int choices[9], count = 0;
  for (int index = 1; index <= 9; ++index) {
    CellValue cell = p.cells[Cell(row, index)];
    if (cell != EmptyCell && cell != MarkerCell) choices[count++] = index;
  }
  p.candidates = static_cast<std::uint64_t>(count);
  if (count == 0) return {0, 0, 0};
  if (count == 1) return {choices[0], 1, 0};
  int bestColumn = 0, best = -32767;
  for (int i = 0; i < count; ++i) {
    int index = choices[i];
    CellValue taken = p.cells[Cell(row, index)];
    p.cells[Cell(row, column)] = EmptyCell;
    p.cells[Cell(row, index)] = MarkerCell;
    p.column = index;
    int value = Value(p, 2, score + taken);
    p.column = column;
    p.cells[Cell(row, index)] = taken;
    p.cells[Cell(row, column)] = MarkerCell;
    if (value > best) {
      best = value;
      bestColumn = index;
    }
  }
  return {bestColumn, p.candidates, p.leaves};
}
