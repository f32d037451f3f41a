// The search's trace signature: every record taken and released, every
// write to Board, every ply closed and every dead end of a first move,
// counted and hashed. Counts alone would miss a reordering; the hash does
// not. Pinned for the benchmark's eight deals, and compared between the
// search's two paths, the one dispatched on the ply and the one that reads it
// at run time, on sparse positions full of dead ends.
#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "game/game_state.h"
#include "game_fixture.h"
#include "search/move_search.h"
#include "search/search_seams.h"
#include "trace_recorder.h"

namespace {

class SearchTraceTest : public GameStateTest {
 protected:
  ~SearchTraceTest() override { SearchAtAnyPly = false; }
  TestConsole device{80, 25};
};

struct PinnedMove {
  std::uint32_t deal;
  int column;
  SearchTrace trace;
};

class PinnedFirstMove : public SearchTraceTest, public testing::WithParamInterface<PinnedMove> {};

TEST_P(PinnedFirstMove, TracesTheSameEvents) {
  const PinnedMove& pinned = GetParam();
  DealFirstMove(pinned.deal);
  StartSearchTrace();
  ComputerMove();
  EXPECT_EQ(MarkerCol, pinned.column);
  SearchTrace trace = CurrentSearchTrace();
  EXPECT_EQ(trace, pinned.trace);
}

// Every full first move has the same shape, so the same number of events;
// the hash tells the deals, and any reordering within one, apart.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Deals, PinnedFirstMove, testing::Values(
    PinnedMove{1, 4, {398'090'001, 0x65A53CFBB4DD9E30, 0}},
    PinnedMove{2, 1, {398'090'001, 0x7981A600F8C8C2CB, 0}},
    PinnedMove{3, 8, {398'090'001, 0xA37F65D286CD021A, 0}},
    PinnedMove{4, 2, {398'090'001, 0xE90185AA71210B2A, 0}},
    PinnedMove{5, 3, {398'090'001, 0x68AD03EB053D3792, 0}},
    PinnedMove{6, 4, {398'090'001, 0xA7ACC56C485ED1B1, 0}},
    PinnedMove{7, 7, {398'090'001, 0x3B9272C67D4E1E12, 0}},
    PinnedMove{8, 9, {398'090'001, 0x0D6C61E610E3BC54, 0}}),
    [](const testing::TestParamInfo<PinnedMove>& info) { return "Deal" + std::to_string(info.param.deal); });
// clang-format on

// A first move from the position on the board, through each of the search's
// two paths: the traces and the columns, and whether there was a search at
// all (more than one candidate).
struct BothPaths {
  SearchTrace traces[2];
  int columns[2];
  bool searched;
};

BothPaths SearchBothPaths() {
  const Grid board = Board, dealt = DealtBoard;
  const std::uint8_t row = MarkerRow, column = MarkerCol;
  BothPaths both{};
  for (int path = 0; path < 2; ++path) {
    ResetGameState();
    Board = board;
    DealtBoard = dealt;
    MarkerRow = row;
    MarkerCol = column;
    MaxSearchPly = 10;
    ComputerToMove = true;
    SearchAtAnyPly = path == 1;
    StartSearchTrace();
    ComputerMove();
    both.traces[path] = CurrentSearchTrace();
    both.columns[path] = MarkerCol;
    const SearchLoops loops = CurrentSearchLoops();
    both.searched = loops.atAnyPly + loops.dispatched > 0;
    if (both.searched) {
      EXPECT_EQ(loops, (path == 1 ? SearchLoops{1, 0} : SearchLoops{0, 1}));
    }
  }
  return both;
}

// The same moves through both paths: the traces must match event for event.
// Deals thinned at random keep from a fifth to over half of their numbers,
// so that lines run dry at every ply and dead ends abound.
TEST_F(SearchTraceTest, BothPathsTraceTheSameOnSparsePositions) {
  std::mt19937 random(19);
  std::uint64_t deadEnds = 0;
  int searched = 0;
  for (int position = 0; position < 300; ++position) {
    SCOPED_TRACE(testing::Message() << "position " << position);
    DealFirstMove(2000 + static_cast<std::uint32_t>(position));
    const unsigned keep = 20 + random() % 36;   // percent
    for (CellValue& cell : Board.cells)
      if (cell != MarkerCell && random() % 100 >= keep) cell = EmptyCell;
    const BothPaths both = SearchBothPaths();
    ASSERT_EQ(both.columns[0], both.columns[1]);
    ASSERT_EQ(both.traces[0], both.traces[1]);
    deadEnds += both.traces[0].deadEnds;
    searched += both.searched;
  }

  EXPECT_GT(deadEnds, 50'000u);
  EXPECT_GT(searched, 200);
}

// Every value but the two sentinels is a number to the search, whatever the
// game deals: values up against the sentinels, and past the dealt -15 ... 14,
// are candidates on both paths alike (their scores wrap as 16-bit numbers
// do, the same on both). Thinned deals, a few of their numbers replaced.
TEST_F(SearchTraceTest, BothPathsTakeEveryValueButTheSentinels) {
  constexpr CellValue edges[] = {EmptyCell + 1, EmptyCell + 2, MarkerCell - 2, MarkerCell - 1, -16, 15};
  std::mt19937 random(23);
  int searched = 0;
  for (int position = 0; position < 100; ++position) {
    SCOPED_TRACE(testing::Message() << "position " << position);
    DealFirstMove(3000 + static_cast<std::uint32_t>(position));
    for (int cell = 0; cell < BoardSize * BoardSize; ++cell) {
      if (Board.cells[cell] == MarkerCell) continue;
      if (random() % 100 >= 45)
        Board.cells[cell] = EmptyCell;
      else if (random() % 3 == 0)
        Board.cells[cell] = DealtBoard.cells[cell] = edges[random() % std::size(edges)];
    }
    const BothPaths both = SearchBothPaths();
    ASSERT_EQ(both.columns[0], both.columns[1]);
    ASSERT_EQ(both.traces[0], both.traces[1]);
    searched += both.searched;
  }

  EXPECT_GT(searched, 60);
}

}   // namespace
