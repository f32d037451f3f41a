// Shared test helpers: the state reset, fixed ticks, positions from rows.
#include "game_fixture.h"

#include <cctype>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>

#include "game/deal.h"
#include "game/tick_count.h"

// Puts the game's global state where a test wants it and looks at it afterwards. The deal, the
// search and these helpers share one set of globals, so a position is made by overwriting them,
// and a test calls the reset first to drop what an earlier one left. A deal is repeatable because
// the tick count is fixed before NewGame reads it; the reset leaves that tick reader in place.
static std::uint32_t FixedTicks;

void FixTickCount(std::uint32_t ticks) {
  FixedTicks = ticks;
  ReadTickCount = [] { return FixedTicks; };
}

void ResetGameState() {
  Board = Grid{};
  DealtBoard = Grid{};
  MarkerRow = MarkerCol = 0;
  ComputerScore = PlayerScore = 0;
  ComputerToMove = GameOver = QuitRequested = false;
  SearchPly = MaxSearchPly = 0;
  // The head moves on before its record is freed, since the link to the next one lies inside the
  // record. Only records lying in a pool are reached.
  while (PlyFramePool != nullptr) {
    PlyFrame* frame = PlyFramePool;
    PlyFramePool = frame->parent;
    std::free(frame);
  }
  while (MoveNodePool != nullptr) {
    MoveNode* node = MoveNodePool;
    MoveNodePool = node->next;
    std::free(node);
  }
}

void DealFirstMove(std::uint32_t ticks) {
  FixTickCount(ticks);
  MaxSearchPly = 10;
  NewGame();
  ComputerToMove = true;
}

void LoadPosition(const Rows& rows, int computerScore, int playerScore, CellValue markerDealt) {
  for (int i = 0; i < BoardSize * BoardSize; ++i) {
    Board.cells[i] = EmptyCell;
    DealtBoard.cells[i] = 0;
  }
  for (const Row& row : rows) {
    // A badly drawn position is a mistake in the test itself, so it ends the whole run; the row
    // number is checked before it indexes the grids.
    if (row.number < 1 || row.number > BoardSize) std::abort();
    std::istringstream tokens{std::string(row.cells)};
    std::string token;
    for (int column = 1; column <= BoardSize; ++column) {
      if (!(tokens >> token)) std::abort();   // a row of the picture is short
      if (token == ".") continue;
      // For row 3 drawn as "# 12 . ...", the marker becomes 3,1 and the 12 goes to 3,2 of both
      // grids.
      if (token == "#") {
        Board(row.number, column) = MarkerCell;
        DealtBoard(row.number, column) = markerDealt;
        MarkerRow = static_cast<std::uint8_t>(row.number);
        MarkerCol = static_cast<std::uint8_t>(column);
      } else {
        Board(row.number, column) = DealtBoard(row.number, column) = static_cast<CellValue>(std::stoi(token));
      }
    }
    if (tokens >> token) std::abort();   // a row of the picture is long
  }
  ComputerScore = static_cast<std::int16_t>(computerScore);
  PlayerScore = static_cast<std::int16_t>(playerScore);
  MaxSearchPly = 10;
}

int PooledMoveNodes() {
  int count = 0;
  for (MoveNode* node = MoveNodePool; node != nullptr; node = node->next) ++count;
  return count;
}

int PooledPlyFrames() {
  int count = 0;
  for (PlyFrame* frame = PlyFramePool; frame != nullptr; frame = frame->parent) ++count;
  return count;
}

// A marker anywhere but at MarkerRow, MarkerCol fails at once, so the count at the end only has to
// catch a board without one.
bool StateIsConsistent() {
  int markers = 0;
  for (int row = 1; row <= BoardSize; ++row)
    for (int column = 1; column <= BoardSize; ++column) {
      CellValue cell = Board(row, column);
      if (cell == MarkerCell) {
        ++markers;
        if (row != MarkerRow || column != MarkerCol) return false;
      } else if (cell != EmptyCell && cell != DealtBoard(row, column)) {
        return false;
      }
    }
  return markers == 1;
}

bool IsOutOfMemoryReport(const std::string& text, bool crOptional) {
  std::size_t at = 0;
  // Moves on only when the text matches, so a failed try leaves the place unchanged for the next
  // alternative, as lineEnd needs.
  auto take = [&](const std::string& expected) {
    if (text.compare(at, expected.size(), expected) != 0) return false;
    at += expected.size();
    return true;
  };
  auto lineEnd = [&] { return take("\r\n") || (crOptional && take("\n")); };
  // Upper-case hex digits only; on failure the place has moved, which is harmless as each caller
  // then gives up.
  auto address = [&] {
    for (int digit = 0; digit < 8; ++digit, ++at)
      if (at >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[at])) || std::islower(text[at]))
        return false;
    return true;
  };
  if (!take("Runtime error 203 at $") || !address() || !lineEnd()) return false;
  int frames = 0;
  while (take("  $")) {
    if (!address() || !lineEnd()) return false;
    ++frames;
  }
  return frames >= 1 && frames <= 10 && lineEnd() && at == text.size();
}
