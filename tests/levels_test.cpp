// The levels and the player's hint: each level's move is a plain recursive
// search of its depth, the levels' table is what the game promises (the top
// the game's own ten plies, and the default), and the hint, the computer's
// search run on the mirrored position, is a plain recursive search for the
// player's side; the hint key writes it only with hints on.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/deal.h"
#include "game/game_options.h"
#include "game/game_state.h"
#include "game/turn_cycle.h"
#include "game_fixture.h"
#include "player_yardstick.h"
#include "screen/board_screen.h"
#include "screen/player_move.h"
#include "search/move_search.h"
#include "search/search_seams.h"
#include "texts.h"
#include "yardstick.h"

namespace {

class Levels : public GameStateTest {
 protected:
  TestConsole device{82, 40};
};

// Random legal moves for both sides from a fresh deal, the player opening;
// false if a side was left without a move on the way.
bool PlayRandomMoves(std::mt19937& random, int moves) {
  for (int move = 0; move < moves; ++move) {
    const bool computer = move % 2 == 1;
    int choices[9], count = 0;
    for (int index = 1; index <= BoardSize; ++index) {
      CellValue cell = computer ? Board(MarkerRow, index) : Board(index, MarkerCol);
      if (IsNumber(cell)) choices[count++] = index;
    }
    if (count == 0) return false;
    int index = choices[random() % static_cast<unsigned>(count)];
    Board(MarkerRow, MarkerCol) = EmptyCell;
    (computer ? MarkerCol : MarkerRow) = static_cast<std::uint8_t>(index);
    (computer ? ComputerScore : PlayerScore) += DealtBoard(MarkerRow, MarkerCol);
    Board(MarkerRow, MarkerCol) = MarkerCell;
  }
  return true;
}

// A position from deal ticks after moves random moves; moves odd leaves the
// computer to move, even the player.
bool DealAndPlay(std::uint32_t ticks, std::mt19937& random, int moves) {
  FixTickCount(ticks);
  ComputerToMove = false;
  NewGame();
  return PlayRandomMoves(random, moves);
}

// The fewest moves before a position searched at depth: a full grid's
// search grows eightfold a ply, and the yardstick is slower than the search.
int FirstMoveAt(int depth) { return depth <= 6 ? 1 : depth <= 8 ? 9 : 21; }

TEST_F(Levels, RunFromOneMoveAheadToTheGamesOwnSearchByDefault) {
  EXPECT_EQ(SearchPlyOfLevel(LowestLevel), 2);   // the computer's own move, and no reply
  EXPECT_EQ(SearchPlyOfLevel(HighestLevel), 10);
  for (int level = LowestLevel + 1; level <= HighestLevel; ++level)
    EXPECT_GT(SearchPlyOfLevel(level), SearchPlyOfLevel(level - 1)) << level;
  InitProgram();
  UseOptions(GameOptions{});
  EXPECT_EQ(MaxSearchPly, 10);
  EXPECT_FALSE(HintKeyShowsHint);
}

// Each level through the option the command line sets: the move, and the
// candidates the search went through, are the yardstick's at the level's
// depth, from every stage of a game.
TEST_F(Levels, EachLevelsMoveIsAPlainSearchOfItsDepth) {
  std::mt19937 random(2027);
  for (int level = LowestLevel; level <= HighestLevel; ++level) {
    const int depth = SearchPlyOfLevel(level);
    int compared = 0;
    for (int position = 0; position < 24; ++position) {
      const int moves = FirstMoveAt(depth) + 2 * static_cast<int>(random() % 20);
      if (!DealAndPlay(3000 + static_cast<std::uint32_t>(100 * level + position), random, moves)) continue;
      UseOptions({level, false});
      ASSERT_EQ(MaxSearchPly, depth);
      const YardstickMove expected = Yardstick(Board, MarkerRow, MarkerCol, ComputerScore - PlayerScore, depth);
      const int computerBefore = ComputerScore;
      ComputerToMove = true;
      GameOver = false;
      ComputerMove();
      ASSERT_EQ(GameOver, expected.column == 0) << "level " << level << ", position " << position;
      if (expected.column == 0) continue;
      ASSERT_EQ(MarkerCol, expected.column) << "level " << level << ", position " << position;
      ASSERT_EQ(MoveNodesTaken, expected.candidates + 1) << "level " << level << ", position " << position;
      ASSERT_EQ(ComputerScore, computerBefore + DealtBoard(MarkerRow, MarkerCol));
      ASSERT_TRUE(StateIsConsistent());
      ++compared;
    }
    EXPECT_GT(compared, 16) << "level " << level;
  }
  EXPECT_LE(PooledMoveNodes(), MaxMoveNodes);
  EXPECT_LE(PooledPlyFrames(), MaxPlyFrames);
}

// The player to move, at every level: the hint is the plain search for the
// player's side, row and value, and the game's state is as it was.
TEST_F(Levels, HintIsAPlainSearchForThePlayersSide) {
  std::mt19937 random(2028);
  int compared = 0, valued = 0, behind = 0;
  for (int level = LowestLevel; level <= HighestLevel; ++level) {
    const int depth = SearchPlyOfLevel(level);
    for (int position = 0; position < 24; ++position) {
      const int moves = FirstMoveAt(depth) - 1 + 2 * static_cast<int>(random() % 20);
      if (!DealAndPlay(5000 + static_cast<std::uint32_t>(100 * level + position), random, moves)) continue;
      UseOptions({level, true});
      const PlayerYardstickMove expected =
          PlayerYardstick(Board, MarkerRow, MarkerCol, ComputerScore - PlayerScore, depth);
      if (expected.row == 0) continue;
      const Grid board = Board, dealt = DealtBoard;
      const int row = MarkerRow, column = MarkerCol, computer = ComputerScore, player = PlayerScore;
      MoveNodesTaken = 4321;
      const PlayerHint hint = HintForPlayer();
      ASSERT_EQ(hint.row, expected.row) << "level " << level << ", position " << position;
      ASSERT_EQ(hint.valued, expected.valued) << "level " << level << ", position " << position;
      ASSERT_EQ(hint.value, expected.value) << "level " << level << ", position " << position;
      ASSERT_EQ(Board, board);
      ASSERT_EQ(DealtBoard, dealt);
      ASSERT_EQ(MarkerRow, row);
      ASSERT_EQ(MarkerCol, column);
      ASSERT_EQ(ComputerScore, computer);
      ASSERT_EQ(PlayerScore, player);
      ASSERT_FALSE(ComputerToMove);
      ASSERT_FALSE(GameOver);
      ASSERT_EQ(MaxSearchPly, depth);
      ASSERT_EQ(MoveNodesTaken, 4321u);
      ++compared;
      valued += hint.valued;
      behind += ComputerScore != PlayerScore;
    }
  }
  EXPECT_GT(compared, 150);
  EXPECT_GT(valued, 120);
  EXPECT_GT(behind, 120);   // the scores apart, so that exchanging them counts
  EXPECT_LE(PooledMoveNodes(), MaxMoveNodes);
  EXPECT_LE(PooledPlyFrames(), MaxPlyFrames);
}

// The hint key's line, below the other messages, and the turn goes on; with
// hints off the same key gives the digit hint. Column 3 holds 7, 5 and -6 for
// rows 1, 2 and 3, the scores 3 for the computer and 10 for the player; the
// computer would answer row 1 with 9, row 2 with 1, and row 3 with nothing.
struct HintTurn {
  const char* name;
  bool hints;
  int level;
  std::string keys;
  std::vector<std::string> messages;   // the lines below the score line
};

class HintKey : public GameStateTestWithParam<HintTurn> {
 protected:
  TestConsole device{82, 40};
};

TEST_P(HintKey, ShowsTheSearchsRowOnlyWithHintsOn) {
  const HintTurn& turn = GetParam();
  LoadPosition(
      {{1, ". . 7 9 . . . . ."}, {2, ". . 5 1 . . . . ."}, {3, ". . -6 . . . . . ."}, {4, ". . # . . . . . ."}}, 3, 10,
      4);
  UseOptions({turn.level, turn.hints});
  DrawScreen();
  device.Type(turn.keys);
  ReadPlayerMove();
  EXPECT_TRUE(device.AllTyped());
  for (std::size_t i = 0; i < turn.messages.size(); ++i)
    EXPECT_EQ(device.Line(25 + static_cast<int>(i)), turn.messages[i]) << i;
  EXPECT_EQ(device.Line(25 + static_cast<int>(turn.messages.size())), "");
  EXPECT_EQ(device.Clears(), 1);
  EXPECT_EQ(MarkerRow, turn.keys.back() - '0');
  EXPECT_TRUE(StateIsConsistent());
}

void PrintTo(const HintTurn& param, std::ostream* out) { *out << param.name; }

// Level 1 takes the largest, row 1: 10 + 7 - 3. Level 2 sees the replies:
// row 1 leaves 17 - 12 = 5, row 2 15 - 4 = 11, and row 3 a dead end for the
// computer at 4 - 3, ten-fold 10. The top level sees row 2 through to the
// end: the computer's 1, the player's 9, the computer's 7, the player's -6,
// and the computer left with nothing at 11 - 18, ten-fold 70 for the player.
const std::string LevelOneHint = std::string(texts::PlayerHint) + " 1 (arvo +14)";
const std::string LevelTwoHint = std::string(texts::PlayerHint) + " 2 (arvo +11)";
const std::string TopLevelHint = std::string(texts::PlayerHint) + " 2 (arvo +70)";

// clang-format off
INSTANTIATE_TEST_SUITE_P(, HintKey, testing::Values(
    HintTurn{"LevelOne", true, 1, "?2", {LevelOneHint}},
    HintTurn{"LevelTwo", true, 2, "?2", {LevelTwoHint}},
    HintTurn{"TopLevel", true, HighestLevel, "?2", {TopLevelHint}},
    HintTurn{"AmongTheOtherMessages", true, 2, "x?4??1", {texts::Hint, LevelTwoHint, texts::MarkerRefusal,
                                                           LevelTwoHint, LevelTwoHint}},
    HintTurn{"OtherKeysUnchanged", true, 2, "/h\x1b[A3", {texts::Hint, texts::Hint, texts::Hint, texts::Hint}},
    // F5's second code is the hint key's code, and stays F5's.
    HintTurn{"FunctionKeyOfTheSameCode", true, 2, "\x1b[15~?3", {texts::Hint, texts::Hint, LevelTwoHint}},
    HintTurn{"NulThenHintKey", true, 2, std::string("\0?3", 3), {texts::Hint, texts::Hint, LevelTwoHint}},
    HintTurn{"HintsOff", false, 2, "?2", {texts::Hint}},
    HintTurn{"HintsOffAtTheTop", false, HighestLevel, "x??1", {texts::Hint, texts::Hint, texts::Hint}}),
    [](const testing::TestParamInfo<HintTurn>& info) { return std::string(info.param.name); });
// clang-format on

// One number left in the column: the search takes it without valuing it,
// and the hint says it is the only one. A value of 0 has no sign, one below
// it its minus sign.
TEST_F(Levels, HintSaysAnOnlyRowAndSignsItsValue) {
  LoadPosition({{3, ". . -6 . . . . . ."}, {4, ". . # . . . . . ."}}, 0, 0, 4);
  UseOptions({HighestLevel, true});
  DrawScreen();
  device.Type("?3");
  ReadPlayerMove();
  EXPECT_EQ(device.Line(25), std::string(texts::PlayerHint) + " 3 (ainoa)");
  LoadPosition({{3, ". . -6 . . . . . ."}, {5, ". . 6 . . . . . ."}, {4, ". . # . . . . . ."}}, 0, 0, 4);
  DrawScreen();
  device.Type("?5");
  ReadPlayerMove();
  // Row 3 at -6 and row 5 at +6 both leave the computer nothing: -60 and +60.
  EXPECT_EQ(device.Line(25), std::string(texts::PlayerHint) + " 5 (arvo +60)");
  LoadPosition({{3, ". . -6 . . . . . ."}, {5, ". . -6 . . . . . ."}, {4, ". . # . . . . . ."}}, 0, 6, 4);
  DrawScreen();
  device.Type("?5");
  ReadPlayerMove();
  EXPECT_EQ(device.Line(25), std::string(texts::PlayerHint) + " 3 (arvo 0)");
  LoadPosition({{3, ". . -6 . . . . . ."}, {5, ". . -7 . . . . . ."}, {4, ". . # . . . . . ."}}, 0, 0, 4);
  DrawScreen();
  device.Type("?5");
  ReadPlayerMove();
  EXPECT_EQ(device.Line(25), std::string(texts::PlayerHint) + " 3 (arvo -60)");
}

}   // namespace
