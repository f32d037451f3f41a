// The reference minimax for the player's side: ply 2 the player's candidates
// along the marker's column, ply 3 the computer's replies along its row, and
// so on. The value of a move at the deepest ply is its score, the computer's
// total minus the player's; at a lower ply it is ten times its score when the
// side to move next has nothing to take, else the best of the next ply's
// values for that side: the least for the player, the greatest for the
// computer. The player takes the row of least value, the lowest of equal ones.
#include "player_yardstick.h"

namespace {

struct Position {
  CellValue cells[81];
  int row, column, maxPly;
};

int Cell(int row, int column) { return (row - 1) * 9 + (column - 1); }

bool Takeable(CellValue cell) { return cell != EmptyCell && cell != MarkerCell; }

// The value, computer minus player, of the move that reached ply with score.
int Value(Position& p, int ply, int score) {
  if (ply == p.maxPly) return score;
  const bool player = (ply + 1) % 2 == 0;   // the side of the next ply
  int best = player ? 32767 : -32767;
  bool any = false;
  for (int index = 1; index <= 9; ++index) {
    const int row = player ? index : p.row, column = player ? p.column : index;
    const CellValue taken = p.cells[Cell(row, column)];
    if (!Takeable(taken)) continue;
    any = true;
    const int fromRow = p.row, fromColumn = p.column;
    p.cells[Cell(fromRow, fromColumn)] = EmptyCell;
    p.cells[Cell(row, column)] = MarkerCell;
    p.row = row;
    p.column = column;
    const int value = Value(p, ply + 1, player ? score - taken : score + taken);
    p.row = fromRow;
    p.column = fromColumn;
    p.cells[Cell(row, column)] = taken;
    p.cells[Cell(fromRow, fromColumn)] = MarkerCell;
    if (player ? value < best : value > best) best = value;
  }
  return any ? best : score * 10;
}

}   // namespace

PlayerYardstickMove PlayerYardstick(const Grid& board, int row, int column, int score, int maxPly) {
  Position p{};
  for (int i = 0; i < 81; ++i) p.cells[i] = board.cells[i];
  p.row = row;
  p.column = column;
  p.maxPly = maxPly;
  int choices[9], count = 0;
  for (int index = 1; index <= 9; ++index)
    if (Takeable(p.cells[Cell(index, column)])) choices[count++] = index;
  if (count == 0) return {0, false, 0};
  if (count == 1) return {choices[0], false, 0};
  int bestRow = 0, best = 32767;
  for (int i = 0; i < count; ++i) {
    const int index = choices[i];
    const CellValue taken = p.cells[Cell(index, column)];
    p.cells[Cell(row, column)] = EmptyCell;
    p.cells[Cell(index, column)] = MarkerCell;
    p.row = index;
    const int value = Value(p, 2, score - taken);
    p.row = row;
    p.cells[Cell(index, column)] = taken;
    p.cells[Cell(row, column)] = MarkerCell;
    if (value < best) {
      best = value;
      bestRow = index;
    }
  }
  return {bestRow, true, -best};
}
