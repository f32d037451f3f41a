// Shared test helpers.
#include "game_fixture.h"

#include <cstdlib>
#include <new>
#include <sstream>
#include <string>

#include "game/deal.h"
#include "search/search_records.h"

// Puts the game's global variables into a known condition for a test and inspects them afterwards.
// A test pins the tick count and deals, or loads a drawn position; the game then works on those
// same globals, and the consistency check and the pool counts read them back. This value is static
// so that the lambda installed as ReadTickCount can read it without a capture.
static std::uint32_t FixedTicks;

void FixTickCount(std::uint32_t ticks) {
  FixedTicks = ticks;
  ReadTickCount = [] { return FixedTicks; };
}

// ReadTickCount is not touched, so a pinned tick count outlives a reset.
void ResetGameState() {
  Board = Grid{};
  DealtBoard = Grid{};
  MarkerRow = MarkerCol = 0;
  ComputerScore = PlayerScore = 0;
  ComputerToMove = GameOver = QuitRequested = false;
  SearchPly = MaxSearchPly = 0;
  while (PlyFramePool != nullptr) {
    PlyFrame* frame = PlyFramePool;
    // The link has to be read before the record is freed; frames chain through parent, the nodes
    // below through next.
    PlyFramePool = frame->parent;
    ::operator delete(frame);
  }
  while (MoveNodePool != nullptr) {
    MoveNode* node = MoveNodePool;
    MoveNodePool = node->next;
    ::operator delete(node);
  }
}

void LoadPosition(std::initializer_list<std::string_view> rows, int computerScore, int playerScore,
                  CellValue markerDealt) {
  int row = 1;
  for (std::string_view text : rows) {
    std::istringstream tokens{std::string(text)};
    std::string token;
    for (int column = 1; column <= BoardSize; ++column) {
      if (!(tokens >> token)) std::abort();   // a row of the picture is short
      if (token == ".") {
        Board(row, column) = EmptyCell;
        DealtBoard(row, column) = 0;
      } else if (token == "#") {
        Board(row, column) = MarkerCell;
        DealtBoard(row, column) = markerDealt;
        MarkerRow = static_cast<std::uint8_t>(row);
        MarkerCol = static_cast<std::uint8_t>(column);
      } else {
        Board(row, column) = DealtBoard(row, column) = static_cast<CellValue>(std::stoi(token));
      }
    }
    ++row;
  }
  // Nine rows leave row at 10; fewer stop the test program here.
  if (row != BoardSize + 1) std::abort();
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
  // A marker away from MarkerRow, MarkerCol has already failed above, so this rejects a board with
  // no marker at all.
  return markers == 1;
}
