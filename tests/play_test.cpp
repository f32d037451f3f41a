// Whole games as a person plays them: the built program in tmux, keys sent,
// screens read back. The deal is random, so every expectation comes from the
// screen: each computer reply is checked against the recursive yardstick for
// the position it answered, each game end and result against the rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "game/game_state.h"
#include "tmux_session.h"
#include "yardstick.h"

namespace {

const std::string Binary = LUKURUUTU_BINARY;
constexpr char Win[] = "Onneksi olkoon! Voitit!!";
constexpr char Draw[] = "Wau! Tasapeli. Se ei kuitenkaan riitä 10 euron saamiseen :(";
constexpr char Loss[] = "Hah hah. Hävisit taas!";
constexpr char Prompt[] = "Paina jotain näppäintä aloittaaksesi uuden pelin";
constexpr char Hint[] = "Paina numeronäppäimiä 1 - 9.";

// What one screen shows.
struct Shown {
  Grid grid{};
  int row = 0, column = 0;   // the marker
  int computer = 0, player = 0;
  std::string below[2];      // the two lines under the scores
};

bool Parse(const std::vector<std::string>& screen, Shown& shown) {
  if (screen.size() < 26) return false;
  int consumed = 0;
  if (std::sscanf(screen[23].c_str(), "Koneen pisteet: %d Pelaajan pisteet: %d%n", &shown.computer, &shown.player,
                  &consumed) != 2 ||
      static_cast<std::size_t>(consumed) != screen[23].size())
    return false;
  if (!ReadGrid(screen, shown.grid)) return false;
  int markers = 0;
  for (int row = 1; row <= BoardSize; ++row)
    for (int column = 1; column <= BoardSize; ++column)
      if (shown.grid(row, column) == MarkerCell) {
        shown.row = row;
        shown.column = column;
        ++markers;
      }
  shown.below[0] = screen[24];
  shown.below[1] = screen[25];
  return markers == 1;
}

bool SameGrid(const Grid& a, const Grid& b) { return std::equal(a.cells, a.cells + 81, b.cells); }

bool ColumnHoldsNumber(const Grid& grid, int column) {
  for (int row = 1; row <= BoardSize; ++row)
    if (IsNumber(grid(row, column))) return true;
  return false;
}

class Play : public testing::Test {
 protected:
  Play()
      : tmux("sh -c 'exec " + Binary + "'; echo $? > " + StatusFile() + "; sleep 600", 82, 30) {}
  ~Play() override { std::remove(StatusFile().c_str()); }

  static std::string StatusFile() { return "/tmp/lukuruutu-play-" + std::to_string(getpid()); }

  // The screen once the program waits for a key with the cursor below the
  // scores (or below a message) and the grid differs from the one before.
  Shown Settle(const Grid* previous) {
    Shown shown;
    bool settled = tmux.WaitFor([&](const std::vector<std::string>& screen) {
      return Parse(screen, shown) && screen[24].find("Odota") == std::string::npos &&
             (previous == nullptr || !SameGrid(shown.grid, *previous)) && tmux.CursorColumn() == 1 &&
             tmux.CursorRow() >= 25;
    });
    EXPECT_TRUE(settled) << "the screen did not settle";
    return shown;
  }

  int Status() {
    for (int i = 0; i < 500; ++i) {
      std::ifstream file(StatusFile());
      int status;
      if (file >> status) return status;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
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
      tmux.SendText(std::to_string(row) + (typeAhead && move == 0 ? "x" : ""));

      YardstickMove reply = Yardstick(answered, row, now.column, now.computer - player);
      Shown next = Settle(&now.grid);
      if (reply.column == 0) {
        // Nothing in the computer's row: the final grid shows the player's move.
        EXPECT_TRUE(SameGrid(next.grid, answered));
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
      EXPECT_TRUE(SameGrid(next.grid, expected)) << "move " << move;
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

  TmuxSession tmux;
};

TEST_F(Play, GamesToTheirResultsThenEscape) {
  std::mt19937 random(std::random_device{}());
  Shown first = Settle(nullptr);
  EXPECT_EQ(first.computer, 0);
  EXPECT_EQ(first.player, 0);
  bool computerStuck = PlayOneGame(first, random, true);
  ASSERT_FALSE(HasFailure());

  // Escape at the prompt deals the next game, opened by the side to move.
  Grid last = Settle(nullptr).grid;
  tmux.SendKeys("Escape");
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
  tmux.SendKeys("Escape");
  tmux.SendText("123456789");
  EXPECT_EQ(Status(), 0);
  Shown end;
  ASSERT_TRUE(Parse(tmux.Screen(), end));
  EXPECT_TRUE(SameGrid(end.grid, next.grid));   // no redraw, no reply
}

}  // namespace
