// Whole games as a person plays them: the built program in tmux, keys sent,
// screens read back. The deal is random, so every expectation comes from the
// screen: each computer reply is checked against the recursive yardstick for
// the position it answered, each game end and result against the rules.
// The random player's seed is printed; LUKURUUTU_PLAY_SEED=N plays the same
// moves again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "game/game_state.h"
#include "screen/board_screen.h"
#include "screen_reader.h"
#include "texts.h"
#include "tmux_session.h"
#include "yardstick.h"

namespace {

const std::string Binary = ProgramUnderTest();
using texts::Draw;
using texts::Hint;
using texts::Loss;
using texts::Prompt;
using texts::Win;

// What one screen shows.
struct Shown {
  Grid grid{};
  int row = 0, column = 0;   // the marker
  int computer = 0, player = 0;
  std::string below[2];   // the two lines under the scores
};

bool Parse(const std::vector<std::string>& screen, Shown& shown) {
  if (screen.size() < ScoreLine + 2) return false;
  if (!ReadScores(screen[ScoreLine - 1], shown.computer, shown.player)) return false;
  if (!ReadGrid(screen, shown.grid)) return false;
  int markers = 0;
  for (int row = 1; row <= BoardSize; ++row)
    for (int column = 1; column <= BoardSize; ++column)
      if (shown.grid(row, column) == MarkerCell) {
        shown.row = row;
        shown.column = column;
        ++markers;
      }
  shown.below[0] = screen[ScoreLine];
  shown.below[1] = screen[ScoreLine + 1];
  return markers == 1;
}

bool ColumnHoldsNumber(const Grid& grid, int column) {
  for (int row = 1; row <= BoardSize; ++row)
    if (IsNumber(grid(row, column))) return true;
  return false;
}

class Play : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed: no game is played in a terminal";
    tmux = std::make_unique<TmuxSession>(
        "sh -c 'exec " + Binary + "'; echo $? > " + scratch.File("status") + "; sleep 600", 82, 30);
  }

  // The screen once the program waits for a key with the cursor below the
  // scores (or below a message) and the grid differs from the one before.
  Shown Settle(const Grid* previous) {
    Shown shown;
    std::optional<Capture> settled = tmux->WaitFor([&](const Capture& screen) {
      return Parse(screen.rows, shown) && screen.rows[ScoreLine].find("Odota") == std::string::npos &&
             (previous == nullptr || shown.grid != *previous) && screen.cursorColumn == 1 &&
             screen.cursorRow > ScoreLine;
    });
    EXPECT_TRUE(settled) << "the screen did not settle";
    if (settled) Parse(settled->rows, shown);
    return shown;
  }

  // Plays one game to its result with a random player; returns whether the
  // computer was the side left without a move.
  bool PlayOneGame(Shown now, std::mt19937& random, bool typeAhead) {
    for (int move = 0;; ++move) {
      // The player's move: a random row of the marker's column with a number.
      std::vector<int> rows;
      for (int row = 1; row <= BoardSize; ++row)
        if (IsNumber(now.grid(row, now.column))) rows.push_back(row);
      EXPECT_FALSE(rows.empty()) << "the player was asked to move with nothing to take";
      if (rows.empty()) return false;
      const int row = rows[random() % rows.size()];
      Grid answered = now.grid;   // the position the computer answers
      const int taken = answered(row, now.column);
      answered(now.row, now.column) = EmptyCell;
      answered(row, now.column) = MarkerCell;
      const int player = now.player + taken;
      // Before the first move, the marker's own row is refused; after it, a
      // key is typed while the computer thinks.
      const bool first = typeAhead && move == 0;
      if (first) {
        tmux->SendText(std::to_string(now.row));
        EXPECT_TRUE(tmux->WaitFor([](const Capture& screen) {
          return screen.rows.size() > ScoreLine && screen.rows[ScoreLine] == texts::MarkerRefusal;
        })) << "no refusal of the marker's own row";
      }
      tmux->SendText(std::to_string(row) + (first ? "x" : ""));

      YardstickMove reply = Yardstick(answered, row, now.column, now.computer - player);
      Shown next = Settle(&now.grid);
      if (reply.column == 0) {
        // Nothing in the computer's row: the final grid shows the player's move.
        EXPECT_EQ(next.grid, answered);
        EXPECT_EQ(next.player, player);
        EXPECT_EQ(next.computer, now.computer);
        CheckResult(next);
        return true;
      }
      EXPECT_EQ(next.row, row);
      EXPECT_EQ(next.column, reply.column) << "move " << move;
      EXPECT_EQ(next.player, player);
      EXPECT_EQ(next.computer, now.computer + answered(row, reply.column));
      Grid expected = answered;
      expected(row, now.column) = EmptyCell;
      expected(row, reply.column) = MarkerCell;
      EXPECT_EQ(next.grid, expected) << "move " << move;
      if (!ColumnHoldsNumber(next.grid, next.column)) {
        CheckResult(next);
        return false;
      }
      if (typeAhead && move == 0) {
        EXPECT_EQ(next.below[0], Hint);   // the key typed during the search
      }
      if (testing::Test::HasFailure()) return false;
      now = next;
      if (typeAhead && move == 0) now.below[0].clear();
    }
  }

  static void CheckResult(const Shown& shown) {
    const char* result = shown.player > shown.computer ? Win : shown.player == shown.computer ? Draw : Loss;
    EXPECT_EQ(shown.below[0], result);
    EXPECT_EQ(shown.below[1], Prompt);
  }

  Scratch scratch;
  std::unique_ptr<TmuxSession> tmux;
};

unsigned PlaySeed() {
  const char* given = std::getenv("LUKURUUTU_PLAY_SEED");
  return given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
}

TEST_F(Play, GamesToTheirResultsThenEscape) {
  const unsigned seed = PlaySeed();
  std::printf("play: LUKURUUTU_PLAY_SEED=%u replays these moves\n", seed);
  RecordProperty("seed", std::to_string(seed));
  SCOPED_TRACE("LUKURUUTU_PLAY_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  Shown first = Settle(nullptr);
  EXPECT_EQ(first.computer, 0);
  EXPECT_EQ(first.player, 0);
  bool computerStuck = PlayOneGame(first, random, true);
  ASSERT_FALSE(HasFailure());

  // Escape at the prompt deals the next game, opened by the side to move.
  Grid last = Settle(nullptr).grid;
  tmux->SendKeys("Escape");
  Shown next = Settle(&last);
  int empty = 0;
  for (CellValue cell : next.grid.cells) empty += cell == EmptyCell;
  if (computerStuck) {
    EXPECT_EQ(empty, 1);   // the computer has made the first move
    EXPECT_EQ(next.player, 0);
  } else {
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(next.computer, 0);
    EXPECT_EQ(next.player, 0);
  }
  EXPECT_EQ(next.below[0], "");

  // Escape, then the first digit that names a number: the program ends there.
  tmux->SendKeys("Escape");
  tmux->SendText("123456789");
  EXPECT_EQ(scratch.AwaitNumber("status"), 0);
  Shown end;
  ASSERT_TRUE(Parse(tmux->Screen(), end));
  EXPECT_EQ(end.grid, next.grid);   // no redraw, no reply
}

}   // namespace
