// NewGame and the deal. Every deal reseeds the Mersenne Twister from the tick
// count and then takes exactly 83 outputs: 81 cells in row order, then the
// marker's row and column.
#include "game/deal.h"

#include <random>

#include "game/game_state.h"
#include "game/tick_count.h"

namespace {

constexpr int LowestDealt = -15;   // dealt numbers run from here ...
constexpr int DealtValues = 30;    // ... through this many values: -15..14
constexpr int MarkerLines = 8;     // the marker starts in rows and columns 1..8

std::mt19937 Generator;

}   // namespace

std::uint32_t (*ReadTickCount)() = SystemTickCount;

void ReseedFromClock() { Generator.seed(ReadTickCount()); }

// The upper half of u * n: a draw in 0..n-1 from one 32-bit output.
std::uint32_t RandomBelow(std::uint32_t n) {
  std::uint64_t product = static_cast<std::uint64_t>(Generator()) * n;
  return static_cast<std::uint32_t>(product >> 32);
}

void NewGame() {
  GameOver = false;
  for (int row = 1; row <= BoardSize; ++row)
    for (int column = 1; column <= BoardSize; ++column) Board(row, column) = EmptyCell;
  ComputerScore = 0;
  PlayerScore = 0;
  DealBoard();
}

void DealBoard() {
  ReseedFromClock();
  for (int row = 1; row <= BoardSize; ++row)
    for (int column = 1; column <= BoardSize; ++column) {
      auto value = static_cast<CellValue>(static_cast<int>(RandomBelow(DealtValues)) + LowestDealt);
      Board(row, column) = value;
      DealtBoard(row, column) = value;
    }
  // Drawn after all 81 values, and never in row 9 or column 9.
  MarkerRow = static_cast<std::uint8_t>(RandomBelow(MarkerLines) + 1);
  MarkerCol = static_cast<std::uint8_t>(RandomBelow(MarkerLines) + 1);
  Board(MarkerRow, MarkerCol) = MarkerCell;
  DealtBoard(MarkerRow, MarkerCol) = MarkerCell;
}
