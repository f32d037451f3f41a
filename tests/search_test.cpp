// The computer's move: the worked example, the edge cases of the search
// (probed through the column it chooses), its record pools, the
// exhausted-memory report, and agreement with the recursive yardstick.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <random>
#include <string>

#include "game/deal.h"
#include "game/game_state.h"
#include "game_fixture.h"
#include "search/move_search.h"
#include "search/search_seams.h"
#include "texts.h"
#include "yardstick.h"

namespace {

class Search : public GameStateTest {
 protected:
  // Board, marker and scores before the call, to compare with after it.
  struct Snapshot {
    Grid board;
    int row, column, computer, player;
  };
  static Snapshot Take() { return {Board, MarkerRow, MarkerCol, ComputerScore, PlayerScore}; }

  static int CellsChanged(const Grid& before) {
    int changed = 0;
    for (int i = 0; i < BoardSize * BoardSize; ++i) changed += Board.cells[i] != before.cells[i];
    return changed;
  }

  TestConsole device{80, 25};
};

// Five numbers left; the column with the largest gain is worth least.
TEST_F(Search, WorkedExampleTakesTheLowestColumnOfGreatestValue) {
  LoadPosition({{3, "-3 . . . . 12 . . ."}, {5, ". 4 . . # 7 . 4 ."}}, 3, 5, 6);
  ComputerToMove = true;
  ComputerMove();
  EXPECT_EQ(MarkerRow, 5);
  EXPECT_EQ(MarkerCol, 2);
  EXPECT_EQ(ComputerScore, 7);
  EXPECT_EQ(PlayerScore, 5);
  EXPECT_EQ(Board(5, 5), EmptyCell);
  EXPECT_EQ(Board(5, 2), MarkerCell);
  EXPECT_FALSE(ComputerToMove);
  EXPECT_FALSE(GameOver);
  EXPECT_EQ(SearchPly, 0);
  EXPECT_EQ(device.Line(1), texts::Waiting);
  EXPECT_TRUE(StateIsConsistent());
  // Root, three ply-2 candidates, one each at plies 3 and 4.
  EXPECT_EQ(MoveNodesTaken, 6u);
}

TEST_F(Search, EmptyRowEndsTheGameAndChangesNothingElse) {
  LoadPosition({{1, ". . . . 5 . . . ."}, {5, ". . . . # . . . ."}, {6, ". . . . 3 . . . ."}}, 4, 9, 2);
  ComputerToMove = true;
  ComputerMove();   // fills the pools with the records of one search
  int nodes = PooledMoveNodes(), frames = PooledPlyFrames();
  Snapshot before = Take();
  ComputerToMove = true;
  ComputerMove();
  EXPECT_EQ(device.Line(1), std::string(texts::Waiting) + texts::Waiting);
  EXPECT_TRUE(GameOver);
  EXPECT_TRUE(ComputerToMove);
  EXPECT_EQ(CellsChanged(before.board), 0);
  EXPECT_EQ(MarkerRow, before.row);
  EXPECT_EQ(MarkerCol, before.column);
  EXPECT_EQ(ComputerScore, before.computer);
  EXPECT_EQ(PlayerScore, before.player);
  EXPECT_EQ(PooledMoveNodes(), nodes);
  EXPECT_EQ(PooledPlyFrames(), frames);
  EXPECT_EQ(SearchPly, 1);
}

// Taking column 2 hands the player 14 at once; with a second number it would
// never be chosen, but alone it is taken without looking further.
TEST_F(Search, SingleNumberIsTakenWithoutSearching) {
  LoadPosition({{2, ". -14 . . . . . . ."}, {5, ". -1 . . # . . . ."}});
  ComputerToMove = true;
  ComputerMove();
  EXPECT_EQ(MarkerCol, 2);
  EXPECT_EQ(ComputerScore, -1);
  EXPECT_EQ(MoveNodesTaken, 2u);   // the root and the one candidate
  EXPECT_TRUE(StateIsConsistent());
}

// The rule at its edges: the marker in a corner of the grid, its row's only
// number in the first or the last column, at either end of the numbers'
// range, -15 and 14, and the scores at theirs. The number is taken, the
// marker moves onto it, and the game goes on: the player's column holds a
// number too.
struct EdgeMove {
  const char* name;
  int markerRow, markerColumn;
  int column;   // where the row's one number stands
  int value;
  int computerBefore;
};

class ComputerMoveAtTheEdges : public GameStateTestWithParam<EdgeMove> {
 protected:
  TestConsole device{80, 25};
};

TEST_P(ComputerMoveAtTheEdges, TakesTheRowsOneNumber) {
  const EdgeMove& move = GetParam();
  LoadPosition({}, move.computerBefore, 0);
  Board(move.markerRow, move.markerColumn) = MarkerCell;
  DealtBoard(move.markerRow, move.markerColumn) = MarkerCell;
  Board(move.markerRow, move.column) = DealtBoard(move.markerRow, move.column) = static_cast<CellValue>(move.value);
  const int other = move.markerRow == 1 ? 9 : 1;   // a number for the player in the new column
  Board(other, move.column) = DealtBoard(other, move.column) = 1;
  MarkerRow = static_cast<std::uint8_t>(move.markerRow);
  MarkerCol = static_cast<std::uint8_t>(move.markerColumn);
  ComputerToMove = true;
  ComputerMove();
  EXPECT_EQ(MarkerRow, move.markerRow);
  EXPECT_EQ(MarkerCol, move.column);
  EXPECT_EQ(ComputerScore, move.computerBefore + move.value);
  EXPECT_EQ(Board(move.markerRow, move.markerColumn), EmptyCell);
  EXPECT_EQ(Board(move.markerRow, move.column), MarkerCell);
  EXPECT_FALSE(GameOver);
  EXPECT_FALSE(ComputerToMove);
  EXPECT_TRUE(StateIsConsistent());
}

void PrintTo(const EdgeMove& param, std::ostream* out) { *out << param.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(, ComputerMoveAtTheEdges, testing::Values(
    EdgeMove{"TopLeftTakesTheLastColumn", 1, 1, 9, 14, 0},
    EdgeMove{"TopRightTakesTheFirstColumn", 1, 9, 1, -15, 0},
    EdgeMove{"BottomLeftTakesTheLastColumn", 9, 1, 9, -15, 0},
    EdgeMove{"BottomRightTakesTheFirstColumn", 9, 9, 1, 14, 0},
    EdgeMove{"LowestScoreGoesLower", 5, 9, 1, -15, -15 * 40},
    EdgeMove{"HighestScoreGoesHigher", 5, 1, 9, 14, 14 * 40}),
    [](const testing::TestParamInfo<EdgeMove>& info) { return std::string(info.param.name); });
// clang-format on

// Row 1 offers column 7, a dead end for the player, and column 2, the start
// of a line of single moves down to the deepest ply. The values are told
// apart by which column is taken.
struct ValueProbe {
  const char* name;
  int depth;   // MaxSearchPly
  Rows rows;
  int computerScore;
  int expectedColumn;
};

class SearchValues : public Search, public testing::WithParamInterface<ValueProbe> {};

TEST_P(SearchValues, ChooseTheColumnOfGreatestValue) {
  const ValueProbe& probe = GetParam();
  LoadPosition(probe.rows, probe.computerScore, 0);
  MaxSearchPly = static_cast<std::int16_t>(probe.depth);
  ComputerToMove = true;
  ComputerMove();
  EXPECT_EQ(MarkerCol, probe.expectedColumn);
  EXPECT_TRUE(StateIsConsistent());
}

void PrintTo(const ValueProbe& param, std::ostream* out) { *out << param.name; }

std::string ProbeName(const testing::TestParamInfo<ValueProbe>& info) { return info.param.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(, SearchValues, testing::Values(
    // Column 7 leaves the player nothing at -3: -30. Column 2 is worth the
    // player's best reply, -31 or -29.
    ValueProbe{"DeadEndBehindIsTenFoldAgainstWorse", 3,
               {{1, "# -3 . . . . -3 . ."}, {2, ". 28 . . . . . . ."}}, 0, 7},
    ValueProbe{"DeadEndBehindIsTenFoldAgainstBetter", 3,
               {{1, "# -3 . . . . -3 . ."}, {2, ". 26 . . . . . . ."}}, 0, 2},
    // At a tied score the dead end is worth 0, against -1 or +1.
    ValueProbe{"DeadEndTiedIsZeroAgainstMinusOne", 3,
               {{1, "# 0 . . . . 0 . ."}, {2, ". 1 . . . . . . ."}}, 0, 7},
    ValueProbe{"DeadEndTiedIsZeroAgainstPlusOne", 3,
               {{1, "# 0 . . . . 0 . ."}, {2, ". -1 . . . . . . ."}}, 0, 2},
    // Column 2 starts single moves down to ply 10 with score 2, after which
    // the player would have nothing: worth a plain 2, so the dead end of
    // column 7 (1, ten-fold 10) is better. Ten-fold it would be 20.
    ValueProbe{"DeepestPlyIsValuedByItsPlainScore", 10,
               {{1, "# 2 . . . . 1 . ."},
                {2, ". 1 1 . . . . . ."},
                {3, ". . 1 1 . . . . ."},
                {4, ". . . 1 1 . . . ."},
                {5, ". . . . 1 1 . . ."}}, 0, 7},
    // The same line one ply shorter ends in a dead end after ply 9: 10 x 1
    // against the other column's 10; equal, so the lower column stays.
    ValueProbe{"DeadEndBelowTheDeepestPlyIsTenFold", 10,
               {{1, "# 2 . . . . 1 . ."},
                {2, ". 1 1 . . . . . ."},
                {3, ". . 1 1 . . . . ."},
                {4, ". . . 1 1 . . . ."},
                {5, ". . . . 1 . . . ."}}, 0, 2}), ProbeName);
// clang-format on

// A game's first move: the marker's starting cell has MarkerCell as its dealt
// entry and must end as EmptyCell; nothing else but the chosen cell changes.
TEST_F(Search, FirstMoveOfAGameChangesExactlyTwoCells) {
  DealFirstMove(5);
  Snapshot before = Take();
  ComputerMove();
  EXPECT_EQ(CellsChanged(before.board), 2);
  EXPECT_EQ(Board(before.row, before.column), EmptyCell);
  EXPECT_EQ(Board(MarkerRow, MarkerCol), MarkerCell);
  EXPECT_EQ(MarkerRow, before.row);
  EXPECT_EQ(PlayerScore, 0);
  EXPECT_EQ(ComputerScore, DealtBoard(MarkerRow, MarkerCol));
  EXPECT_EQ(MarkerCol, Yardstick(before.board, before.row, before.column, 0).column);
  EXPECT_TRUE(StateIsConsistent());
  // Every record is back: one frame a ply, and the candidates of the
  // fullest path (lines thin out along it, so fewer than the 73 possible).
  EXPECT_EQ(PooledPlyFrames(), MaxPlyFrames);
  EXPECT_GT(PooledMoveNodes(), 60);
  EXPECT_LE(PooledMoveNodes(), MaxMoveNodes);
}

// The search's signature, the benchmark's first figure: deal 1's first move
// goes through exactly this many MoveNodes. Any change to the shape of the
// search (what it generates, what it takes from its pools) changes the count.
TEST_F(Search, SignatureOfDealOnesFirstMove) {
  DealFirstMove(1);
  ComputerMove();
  EXPECT_EQ(MarkerCol, 4);
  EXPECT_EQ(MoveNodesTaken, 116'615'881u);
}

// Plays random legal moves for both sides from a dealt grid.
void PlayRandomMoves(std::mt19937& random, int moves) {
  for (int move = 0; move < moves; ++move) {
    const bool computer = move % 2 == 1;   // the player opens
    int choices[9], count = 0;
    for (int index = 1; index <= BoardSize; ++index) {
      CellValue cell = computer ? Board(MarkerRow, index) : Board(index, MarkerCol);
      if (IsNumber(cell)) choices[count++] = index;
    }
    if (count == 0) return;
    int index = choices[random() % static_cast<unsigned>(count)];
    Board(MarkerRow, MarkerCol) = EmptyCell;
    (computer ? MarkerCol : MarkerRow) = static_cast<std::uint8_t>(index);
    (computer ? ComputerScore : PlayerScore) += DealtBoard(MarkerRow, MarkerCol);
    Board(MarkerRow, MarkerCol) = MarkerCell;
  }
}

// Positions from every stage of a game, computer to move. Early positions,
// whose full search is large, are compared at a smaller depth too; the
// depth is the search's own variable, so every depth runs the same code.
TEST_F(Search, AgreesWithTheYardstickThroughWholeGames) {
  std::mt19937 random(2026);
  int compared = 0;
  for (int position = 0; position < 300; ++position) {
    FixTickCount(1000 + static_cast<std::uint32_t>(position));
    NewGame();
    const int moves = 1 + 2 * static_cast<int>(random() % 30);   // the player's move last
    PlayRandomMoves(random, moves);
    const int depth = moves < 23 ? 4 + static_cast<int>(random() % 5) : 10;
    MaxSearchPly = static_cast<std::int16_t>(depth);
    Snapshot before = Take();
    YardstickMove expected = Yardstick(Board, MarkerRow, MarkerCol, ComputerScore - PlayerScore, depth);
    ComputerToMove = true;
    GameOver = false;
    ComputerMove();
    ASSERT_EQ(GameOver, expected.column == 0) << "position " << position;
    if (expected.column == 0) continue;
    ASSERT_EQ(MarkerCol, expected.column) << "position " << position << " after " << moves << " moves";
    ASSERT_EQ(MoveNodesTaken, expected.candidates + 1) << "position " << position;
    ASSERT_EQ(CellsChanged(before.board), 2);
    ASSERT_EQ(ComputerScore, before.computer + DealtBoard(MarkerRow, MarkerCol));
    ASSERT_TRUE(StateIsConsistent());
    ++compared;
  }
  EXPECT_GT(compared, 250);
  EXPECT_LE(PooledMoveNodes(), MaxMoveNodes);
  EXPECT_LE(PooledPlyFrames(), MaxPlyFrames);
}

// Once the pools hold what the largest search needs, searches allocate
// nothing more, however many follow.
TEST_F(Search, PoolsStopGrowingOnceFull) {
  DealFirstMove(7);
  ComputerMove();
  const std::uint32_t allocated = RecordsAllocated;
  std::mt19937 random(7);
  for (int game = 0; game < 20; ++game) {
    FixTickCount(500 + static_cast<std::uint32_t>(game));
    NewGame();
    PlayRandomMoves(random, 9 + 2 * game % 20);
    ComputerMove();
  }
  EXPECT_EQ(RecordsAllocated, allocated);
  EXPECT_LE(PooledMoveNodes(), MaxMoveNodes);
  EXPECT_EQ(PooledPlyFrames(), MaxPlyFrames);
}

// The browser's warm-up searches a position of its own, then gives every
// part of the game state back as it was, and shows nothing. Each value below
// differs from the others that could be swapped for it.
TEST_F(Search, WarmUpLeavesTheGameAsItFoundIt) {
  DealFirstMove(5);
  std::mt19937 random(5);
  PlayRandomMoves(random, 7);
  ComputerScore = 31;
  PlayerScore = -12;
  SearchPly = 3;
  MaxSearchPly = 7;
  ComputerToMove = false;
  GameOver = true;
  MoveNodesTaken = 12345;
  const Grid board = Board, dealt = DealtBoard;
  const Snapshot before = Take();
  ASSERT_NE(before.row, before.column);

  WarmUpSearch();

  EXPECT_EQ(Board, board);
  EXPECT_EQ(DealtBoard, dealt);
  EXPECT_EQ(MarkerRow, before.row);
  EXPECT_EQ(MarkerCol, before.column);
  EXPECT_EQ(ComputerScore, 31);
  EXPECT_EQ(PlayerScore, -12);
  EXPECT_EQ(SearchPly, 3);
  EXPECT_EQ(MaxSearchPly, 7);
  EXPECT_FALSE(ComputerToMove);
  EXPECT_TRUE(GameOver);
  EXPECT_EQ(MoveNodesTaken, 12345u);
  EXPECT_EQ(device.Line(1), "");
}

void* NoMemory(std::size_t) { return nullptr; }

void SearchWithoutMemory() {
  ResetGameState();
  LoadPosition({{1, "# 1 2 . . . . . ."}, {2, "3 . . . . . . . ."}});
  AllocateRecord = NoMemory;
  ComputerMove();
}

// The whole of standard error is the report. (GoogleTest's regular
// expressions are simple ones on Windows, where it also reads the report in
// text mode, CR LF as LF; the end-to-end tests check the CR LF.)
class IsTheReport : public testing::MatcherInterface<const std::string&> {
 public:
  bool MatchAndExplain(const std::string& error, testing::MatchResultListener*) const override {
    return IsOutOfMemoryReport(error, true);
  }
  void DescribeTo(std::ostream* out) const override { *out << "is the report of exhausted memory"; }
};

TEST(SearchDeathTest, ExhaustedMemoryIsReportedWithRuntimeError203) {
  TestConsole device(80, 25);
  EXPECT_EXIT(SearchWithoutMemory(), testing::ExitedWithCode(203), testing::MakeMatcher(new IsTheReport));
}

#ifndef _WIN32
// The report's addresses are offsets into the executable, so that addr2line
// finds the source: the first names the search's allocation.
TEST(SearchDeathTest, ReportedAddressesResolveWithAddr2line) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDERR_FILENO);
    TestConsole device(80, 25);
    SearchWithoutMemory();
    _exit(1);
  }
  close(pipeEnds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, got);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 203);
  const std::string prefix = "Runtime error 203 at $";
  ASSERT_EQ(report.compare(0, prefix.size(), prefix), 0) << report;
  std::string address = report.substr(prefix.size(), 8);
  std::string command = "addr2line -f -C -e /proc/" + std::to_string(getpid()) + "/exe 0x" + address;
  FILE* output = popen(command.c_str(), "r");
  ASSERT_NE(output, nullptr);
  std::string resolved;
  while (fgets(buffer, sizeof buffer, output) != nullptr) resolved += buffer;
  pclose(output);
  EXPECT_NE(resolved.find("move_search.cpp"), std::string::npos) << resolved;
}
#endif

}   // namespace
