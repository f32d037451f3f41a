// The game player of the end-to-end tests.
#include "game_player.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/deal.h"
#include "game_fixture.h"
#include "screen/board_screen.h"
#include "screen_reader.h"
#include "texts.h"
#include "yardstick.h"

using texts::Draw;
using texts::Hint;
using texts::Loss;
using texts::Prompt;
using texts::Win;

// Plays whole games through the screen alone and checks each answer of the computer against the
// move Yardstick computes. Parse turns the rows of a screen into a position, Settle waits for a
// screen that parses and is ready for a key, and PlayOneGame goes from one settled position to the
// next, each being the start of the following move. Parse wants exactly one marker and two lines
// under the scores, and may have filled part of its result when it returns false. Failures are
// recorded as test expectations, so callers look at HasFailure before they trust a returned value.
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

namespace {

bool ColumnHoldsNumber(const Grid& grid, int column) {
  for (int row = 1; row <= BoardSize; ++row)
    if (IsNumber(grid(row, column))) return true;
  return false;
}

}   // namespace

Shown Settle(ScreenSession& screen, const Grid* previous) {
  Shown shown;
  Capture last;
  std::optional<Capture> settled = screen.WaitFor([&](const Capture& now) {
    last = now;
    // Each condition rules out a half-drawn screen: the waiting message still up, the grid still
    // the one before the move, or the cursor not yet at the start of a line under the scores.
    return Parse(now.rows, shown) && now.rows[ScoreLine].find("Odota") == std::string::npos &&
           (previous == nullptr || shown.grid != *previous) && now.cursorColumn == 1 && now.cursorRow > ScoreLine;
  });
  EXPECT_TRUE(settled) << "the screen did not settle; it last showed, the cursor at row " << last.cursorRow
                       << ", column " << last.cursorColumn << ":\n"
                       << Joined(last.rows);
  // Read again from the capture that was returned, so that the result does not depend on which
  // screen the condition looked at last.
  if (settled) Parse(settled->rows, shown);
  return shown;
}

// True when the computer had nothing to take, false when the player had nothing left; a failed
// check also gives false, so the caller must ask HasFailure before using the answer.
bool PlayOneGame(ScreenSession& screen, Shown now, std::mt19937& random, bool typeAhead) {
  for (int move = 0;; ++move) {
    // The player's move: a random row of the marker's column with a number.
    std::vector<int> rows;
    for (int row = 1; row <= BoardSize; ++row)
      if (IsNumber(now.grid(row, now.column))) rows.push_back(row);
    EXPECT_FALSE(rows.empty()) << "the player was asked to move with nothing to take";
    if (rows.empty()) return false;
    const int row = rows[random() % rows.size()];
    Grid answered = now.grid;   // the position the computer answers
    // The number has to be read before the marker is written over it. With the marker at 3,5 and
    // 14 taken at 7,5, cell 3,5 becomes empty, 7,5 holds the marker and the computer must answer
    // in row 7.
    const int taken = answered(row, now.column);
    answered(now.row, now.column) = EmptyCell;
    answered(row, now.column) = MarkerCell;
    const int player = now.player + taken;
    // Before the first move, the marker's own row is refused; after it, a
    // key is typed while the computer thinks.
    const bool first = typeAhead && move == 0;
    if (first) {
      screen.SendText(std::to_string(now.row));
      EXPECT_TRUE(screen.WaitFor([](const Capture& shown) { return ShowsUnderTheScores(shown, texts::MarkerRefusal); }))
          << "no refusal of the marker's own row";
    }
    // The extra key goes in the same text as the move, so that it is already waiting while the
    // computer searches.
    screen.SendText(std::to_string(row) + (first ? "x" : ""));

    // The last argument is the computer's lead after the player's move: at 20 to 15, taking 14
    // makes it 20 - 29 = -9.
    YardstickMove reply = Yardstick(answered, row, now.column, now.computer - player);
    Shown next = Settle(screen, &now.grid);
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
    // The number taken is looked up in answered, which still holds it; only the copy made below
    // has the marker there.
    EXPECT_EQ(next.computer, now.computer + answered(row, reply.column));
    Grid expected = answered;
    expected(row, now.column) = EmptyCell;
    expected(row, reply.column) = MarkerCell;
    EXPECT_EQ(next.grid, expected) << "move " << move;
    // The reply has put the marker in a column with no number for the player, so the game ends
    // here and the result must already be showing.
    if (!ColumnHoldsNumber(next.grid, next.column)) {
      CheckResult(next);
      return false;
    }
    if (typeAhead && move == 0) {
      // The key typed during the search: its hint is drawn after the reply,
      // which a screen may show a moment before it.
      EXPECT_TRUE(screen.WaitFor([](const Capture& shown) { return ShowsUnderTheScores(shown, Hint); }))
          << "no hint for the key typed during the search";
    }
    // Stops at the first wrong move, since later ones would be judged from a position that is
    // already off.
    if (testing::Test::HasFailure()) return false;
    now = next;
    if (typeAhead && move == 0) now.below[0].clear();
  }
}

void CheckFirstScreen(const Capture& shown) {
  const std::vector<std::string>& screen = shown.rows;
  // The rows below are indexed without further checks, so a short screen has to end the function
  // here.
  ASSERT_GT(screen.size(), static_cast<std::size_t>(ScoreLine));
  EXPECT_EQ(screen[0], texts::Instruction1);
  EXPECT_EQ(screen[1], texts::Instruction2);
  EXPECT_EQ(screen[2], texts::Instruction3);
  EXPECT_EQ(screen[3], "            1     2     3     4     5     6     7     8     9");
  EXPECT_EQ(screen[4], "       " + std::string(54, '_'));
  for (int line = 7; line <= 23; line += 2) EXPECT_EQ(screen[line - 1], "      !");
  EXPECT_EQ(screen[ScoreLine - 1], "Koneen pisteet: 0 Pelaajan pisteet: 0");
  EXPECT_EQ(screen[ScoreLine], "");
  EXPECT_EQ(shown.cursorRow, ScoreLine + 1);
  EXPECT_EQ(shown.cursorColumn, 1);
}

// Deals once for each tick count, both ends included, until one gives the grid. The cast keeps the
// low 32 bits, so a range that passes 4294967295 goes on from 0. Board and the fixed tick count
// are left at the last one tried.
bool DealtByATickIn(const Grid& grid, std::uint64_t first, std::uint64_t last) {
  for (std::uint64_t ticks = first; ticks <= last; ++ticks) {
    FixTickCount(static_cast<std::uint32_t>(ticks));
    NewGame();
    if (Board == grid) return true;
  }
  return false;
}

void CheckResult(const Shown& shown) {
  const char* result = shown.player > shown.computer ? Win : shown.player == shown.computer ? Draw : Loss;
  EXPECT_EQ(shown.below[0], result);
  EXPECT_EQ(shown.below[1], Prompt);
}

void CheckNextDeal(const Shown& next, bool computerStuck) {
  int empty = 0;
  for (CellValue cell : next.grid.cells) empty += cell == EmptyCell;
  // A computer that was stuck opens the next game, and its move empties the one cell the marker
  // left; its score then depends on the deal and is not checked.
  if (computerStuck) {
    EXPECT_EQ(empty, 1);   // the computer has made the first move
    EXPECT_EQ(next.player, 0);
  } else {
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(next.computer, 0);
    EXPECT_EQ(next.player, 0);
  }
  EXPECT_EQ(next.below[0], "");
}

unsigned PlaySeed() {
  const char* given = std::getenv("LUKURUUTU_PLAY_SEED");
  // Text that does not begin with a number gives seed 0, not a random one.
  return given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
}

Shown PlayToTheResultThenQuit(ScreenSession& screen, std::mt19937& random) {
  Shown first = Settle(screen, nullptr);
  EXPECT_EQ(first.computer, 0);
  EXPECT_EQ(first.player, 0);
  const bool computerStuck = PlayOneGame(screen, first, random, true);
  if (testing::Test::HasFailure()) return {};

  // PlayOneGame hands back no position, so the final grid is read again; the wait after Escape
  // needs it to tell the new deal from the old screen.
  Grid last = Settle(screen, nullptr).grid;
  screen.SendKeys("Escape");
  Shown next = Settle(screen, &last);
  CheckNextDeal(next, computerStuck);

  // Nothing waits for the effect of these keys: the position returned is the one shown before
  // them.
  screen.SendKeys("Escape");
  screen.SendText("123456789");
  return next;
}
