// The search's trace signature: every record taken and released, every
// write to Board, every ply closed and every dead end of a first move,
// counted and hashed. Counts alone would miss a reordering; the hash does
// not. Pinned for the benchmark's eight deals.
#include <gtest/gtest.h>

#include "game/game_state.h"
#include "game_fixture.h"
#include "search/move_search.h"
#include "search_trace.h"

namespace {

class SearchTraceTest : public testing::Test {
 protected:
  SearchTraceTest() { ResetGameState(); }
  ~SearchTraceTest() override { ResetGameState(); }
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
  EXPECT_EQ(trace.events, pinned.trace.events);
  EXPECT_EQ(trace.hash, pinned.trace.hash) << std::hex << "0x" << trace.hash;
}

// Every full first move has the same shape, so the same number of events;
// the hash tells the deals, and any reordering within one, apart.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Deals, PinnedFirstMove, testing::Values(
    PinnedMove{1, 4, {398'090'001, 0x65A53CFBB4DD9E30}},
    PinnedMove{2, 1, {398'090'001, 0x7981A600F8C8C2CB}},
    PinnedMove{3, 8, {398'090'001, 0xA37F65D286CD021A}},
    PinnedMove{4, 2, {398'090'001, 0xE90185AA71210B2A}},
    PinnedMove{5, 3, {398'090'001, 0x68AD03EB053D3792}},
    PinnedMove{6, 4, {398'090'001, 0xA7ACC56C485ED1B1}},
    PinnedMove{7, 7, {398'090'001, 0x3B9272C67D4E1E12}},
    PinnedMove{8, 9, {398'090'001, 0x0D6C61E610E3BC54}}),
    [](const testing::TestParamInfo<PinnedMove>& info) { return "Deal" + std::to_string(info.param.deal); });
// clang-format on

}   // namespace
