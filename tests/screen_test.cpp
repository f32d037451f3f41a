// The screen and the player's move: the board layout, its wrapping in narrow
// windows, and the key table of the player's turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game_fixture.h"
#include "screen/board_screen.h"
#include "screen/player_move.h"
#include "texts.h"

namespace {

const std::vector<std::string> ExampleScreen = {
    texts::Instruction1,
    texts::Instruction2,
    texts::Instruction3,
    "            1     2     3     4     5     6     7     8     9",
    "       ______________________________________________________",
    "    1 !    12    -3     7     0   -15     4    14    -8     2",
    "      !",
    "    2 !    -1     9   -12     5     3    -7    10    -4     6",
    "      !",
    "    3 !     8    -6     1   -11          13    -2    11    -9",
    "      !",
    "    4 !    -5     2   -14     6     9   -10     0     7   -13",
    "      !",
    "    5 !     3    -9    11    -2    -7     8    -6     1    12",
    "      !",
    "    6 !    10   -13     4    -1     6    -4     5   -15     9",
    "      !",
    "    7 !    -8     7    -3    14   -12     2   -11     3    -6",
    "      !",
    "    8 !     4  ####    -5     8          -3     6   -12     0",
    "      !",
    "    9 !   -10     5    -8     3    12    -1   -14     9    -7",
    "      !",
    "Koneen pisteet: 11 Pelaajan pisteet: 13",
};

// The same position as ExampleScreen, so a change to a number or score here has to be made there
// too. "." is an empty cell and "#" the marker, which stands in row 8, column 2; the computer has
// 11 points and the player 13.
void LoadExample() {
  LoadPosition({{1, "12 -3 7 0 -15 4 14 -8 2"},
                {2, "-1 9 -12 5 3 -7 10 -4 6"},
                {3, "8 -6 1 -11 . 13 -2 11 -9"},
                {4, "-5 2 -14 6 9 -10 0 7 -13"},
                {5, "3 -9 11 -2 -7 8 -6 1 12"},
                {6, "10 -13 4 -1 6 -4 5 -15 9"},
                {7, "-8 7 -3 14 -12 2 -11 3 -6"},
                {8, "4 # -5 8 . -3 6 -12 0"},
                {9, "-10 5 -8 3 12 -1 -14 9 -7"}},
               11, 13, 5);
}

class Screen : public GameStateTest {
 protected:
};

TEST_F(Screen, DrawsTheExampleScreenLineByLine) {
  // 82 columns is one more than the longest instruction line, so no line wraps and screen line n
  // stays on row n.
  TestConsole device(82, 25);
  LoadExample();
  DrawScreen();
  for (int line = 1; line <= 24; ++line) EXPECT_EQ(device.Line(line), ExampleScreen[line - 1]) << "line " << line;
  EXPECT_EQ(device.Line(25), "");
  // The score line ends with a line end too, which leaves the cursor at the start of row 25, where
  // the first message of the player's turn goes.
  EXPECT_EQ(device.CursorRow(), 25);
  EXPECT_EQ(device.CursorColumn(), 1);
  EXPECT_EQ(device.Clears(), 1);
}

TEST_F(Screen, FieldsKeepTheirWidths) {
  TestConsole device(82, 25);
  LoadPosition({{2, "-15 14 0 . . . . . #"}});
  DrawScreen();
  EXPECT_EQ(device.Line(6), "    1 !" + std::string(54, ' '));   // nine empty cells: still 61
  // Three numbers take 18 characters, five empty cells 30 and the marker 6; with the label's 7
  // that is 61 again.
  EXPECT_EQ(device.Line(8), "    2 !   -15    14     0" + std::string(30, ' ') + "  ####");
  EXPECT_EQ(device.Line(24), "Koneen pisteet: 0 Pelaajan pisteet: 0");
  EXPECT_EQ(device.Line(24).size(), 37u);
  // Scores have no fixed width: the line simply grows with a sign or more digits.
  ComputerScore = -12;
  PlayerScore = 560;
  DrawScreen();
  EXPECT_EQ(device.Line(24), "Koneen pisteet: -12 Pelaajan pisteet: 560");
}

// Instruction line 2 is 81 characters: it wraps on 80 and 81 columns, and the
// 24 lines then need 25 rows, so the last line end scrolls line 1 away.
TEST_F(Screen, NarrowWindowsWrapAndScroll) {
  struct Case {
    int width;
    std::vector<std::string> top;   // rows 1 to 3
  };
  const std::string line2 = ExampleScreen[1];
  for (const Case& c : {Case{80, {line2.substr(0, line2.size() - 1), "n", "sarakkeelta."}},
                        Case{81, {line2, "", "sarakkeelta."}}, Case{82, {ExampleScreen[0], line2, "sarakkeelta."}}}) {
    TestConsole device(c.width, 25);
    LoadExample();
    DrawScreen();
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(device.Line(row), c.top[row - 1]) << c.width << " row " << row;
    // The same row at every width: on 80 and 81 columns the score line is written on row 25 and
    // scrolls up to 24, on 82 it is written on row 24 directly.
    EXPECT_EQ(device.Line(24), ExampleScreen[23]) << c.width;
    EXPECT_EQ(device.Line(25), "") << c.width;
    EXPECT_EQ(device.CursorRow(), 25) << c.width;
    EXPECT_EQ(device.CursorColumn(), 1) << c.width;
  }
}

// ---------------------------------------------------------------- the player's move

using texts::EmptyRefusal;
using texts::Hint;
using texts::MarkerRefusal;
constexpr char Pause[] = "\x01pause";   // in a key script: the wait for more bytes runs out

struct Turn {
  const char* name;
  std::string keys;
  // Expected on successive rows from 25 down, in the order the keys cause them.
  std::vector<std::string> messages;
  int row;    // where the move goes
  int gain;   // the number taken
  // Escape does not end the turn: a legal digit must still follow, and the move is made as usual.
  bool quit;
};

// The marker's column, column 3: 7, an emptied cell, -6, the marker, 0, 12, ...
class PlayerMove : public GameStateTestWithParam<Turn> {
 protected:
  PlayerMove() {
    LoadPosition({{1, "1 2 7 3 4 5 6 7 8"},
                  {2, "1 2 . 3 4 5 6 7 8"},
                  {3, "1 2 -6 3 4 5 6 7 8"},
                  {4, "1 2 # 3 4 5 6 7 8"},
                  {5, "1 2 0 3 4 5 6 7 8"},
                  {6, "1 2 12 3 4 5 6 7 8"},
                  {7, "1 2 -1 3 4 5 6 7 8"},
                  {8, "1 2 -2 3 4 5 6 7 8"},
                  {9, "1 2 -3 3 4 5 6 7 8"}},
                 0, 9, 9);
    DrawScreen();
  }

  // Types the script piece by piece, with a device pause wherever the Pause text stands. For
  // "\0\x1b" + Pause + "1", nine bytes, it types bytes 0 and 1, pauses, goes on at 8 and types
  // "1". Without a Pause the whole script is one piece.
  void Type(const std::string& script) {
    for (std::size_t at = 0, pause; at < script.size(); at = pause + sizeof Pause - 1) {
      pause = script.find(Pause, at);
      if (pause == std::string::npos) pause = script.size();
      // The pieces are cut by length, so NUL bytes in a script are typed like other keys.
      device.Type(std::string_view(script).substr(at, pause - at));
      if (pause < script.size()) device.Pause();
    }
  }

  // As a member it is built before the constructor's body draws on it. Its 40 rows hold the 24
  // screen lines and the nine messages of the longest case without scrolling.
  TestConsole device{82, 40};
};

TEST_P(PlayerMove, ReadsKeysUntilOneLegalMove) {
  const Turn& turn = GetParam();
  Type(turn.keys);
  ReadPlayerMove();
  // No key may be left over, so the legal digit has to be the last key of a script.
  EXPECT_TRUE(device.AllTyped());
  for (std::size_t i = 0; i < turn.messages.size(); ++i)
    EXPECT_EQ(device.Line(25 + static_cast<int>(i)), turn.messages[i]) << i;
  // An empty row after the last expected message shows that no further one was printed.
  EXPECT_EQ(device.Line(25 + static_cast<int>(turn.messages.size())), "");
  // The one clear is the constructor's DrawScreen; reading the move does not redraw the board.
  EXPECT_EQ(device.Clears(), 1);
  EXPECT_EQ(Board(4, 3), EmptyCell);
  EXPECT_EQ(Board(turn.row, 3), MarkerCell);
  // Row 2 starts out empty, so a refused "2" must leave it as it was.
  EXPECT_EQ(Board(2, 3), turn.row == 2 ? MarkerCell : EmptyCell);
  EXPECT_EQ(MarkerRow, turn.row);
  EXPECT_EQ(MarkerCol, 3);
  // The player starts with 9: in EmptiedCell the 2 is refused, the 6 takes 12, and the score is
  // 21.
  EXPECT_EQ(PlayerScore, 9 + turn.gain);
  EXPECT_EQ(ComputerScore, 0);
  EXPECT_TRUE(ComputerToMove);
  EXPECT_EQ(QuitRequested, turn.quit);
  EXPECT_TRUE(StateIsConsistent());
}

// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const Turn& param, std::ostream* out) { *out << param.name; }

std::string TurnName(const testing::TestParamInfo<Turn>& info) { return info.param.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(, PlayerMove, testing::Values(
    Turn{"LegalAtOnce", "1", {}, 1, 7, false},
    Turn{"NegativeNumber", "3", {}, 3, -6, false},
    Turn{"ZeroStillMoves", "5", {}, 5, 0, false},
    Turn{"MarkersOwnRow", "41", {MarkerRefusal}, 1, 7, false},
    Turn{"EmptiedCell", "26", {EmptyRefusal}, 6, 12, false},
    Turn{"NonDigitFirst", "x1", {Hint}, 1, 7, false},
    Turn{"RefusalThenHintThenRefusal", "4q24" "7", {MarkerRefusal, Hint, EmptyRefusal, MarkerRefusal}, 7, -1, false},
    Turn{"HintKeys", std::string("0a \r\x7f\b\t\x03\x13", 9) + "9", {Hint, Hint, Hint, Hint, Hint, Hint, Hint, Hint, Hint}, 9, -3, false},
    Turn{"LetterFromAFinnishKeyboard", "ä1", {Hint}, 1, 7, false},
    Turn{"QuestionMarkWithoutHintsOn", "?1", {Hint}, 1, 7, false},
    Turn{"ArrowTwice", "\x1b[A1", {Hint, Hint}, 1, 7, false},
    Turn{"FunctionKeyTwice", "\x1b[15~1", {Hint, Hint}, 1, 7, false},
    Turn{"KeypadDigit", "\x1bOq", {}, 1, 7, false},
    Turn{"NulThenDigit", std::string("\0" "8", 2), {Hint, Hint}, 8, -2, false},
    Turn{"NulThenEscape", std::string("\0\x1b", 2) + Pause + "1", {Hint, Hint}, 1, 7, true},
    Turn{"EscapeThenDigitTypedAhead", "\x1b" "1", {}, 1, 7, true},
    Turn{"EscapeSeveralTimesWithRefusals", "\x1b" "4\x1b\x1b" "2" "x\x1b" "5", {MarkerRefusal, EmptyRefusal, Hint}, 5, 0, true}),
    TurnName);
// clang-format on

// The rule at its edges: the marker in a corner, the one number of its
// column in the first or the last row, -15 or 14; the digit of that row
// takes it, and the digit of the marker's own row is refused.
struct EdgeTurn {
  const char* name;
  int markerRow, markerColumn;
  int row;   // where the column's one number stands
  int value;
};

class PlayerMoveAtTheEdges : public GameStateTestWithParam<EdgeTurn> {
 protected:
  TestConsole device{82, 40};
};

TEST_P(PlayerMoveAtTheEdges, TakesTheColumnsOneNumber) {
  const EdgeTurn& turn = GetParam();
  LoadPosition({}, 0, 5);
  // Each value goes into both grids: Board is the position as it stands, while DealtBoard keeps a
  // cell's number after the marker has covered it.
  Board(turn.markerRow, turn.markerColumn) = DealtBoard(turn.markerRow, turn.markerColumn) = MarkerCell;
  Board(turn.row, turn.markerColumn) = DealtBoard(turn.row, turn.markerColumn) = static_cast<CellValue>(turn.value);
  // The position was loaded without a marker, so its coordinates are set by hand to match the cell
  // written above.
  MarkerRow = static_cast<std::uint8_t>(turn.markerRow);
  MarkerCol = static_cast<std::uint8_t>(turn.markerColumn);
  DrawScreen();
  // Two keys, the marker's own row and then the number's. TopLeftTakesTheLastRow types "19": 1 is
  // refused, 9 takes 14, and the score goes from 5 to 19.
  device.Type(std::to_string(turn.markerRow) + std::to_string(turn.row));
  ReadPlayerMove();
  EXPECT_TRUE(device.AllTyped());
  EXPECT_EQ(device.Line(25), MarkerRefusal);
  EXPECT_EQ(MarkerRow, turn.row);
  EXPECT_EQ(MarkerCol, turn.markerColumn);
  EXPECT_EQ(PlayerScore, 5 + turn.value);
  EXPECT_EQ(Board(turn.markerRow, turn.markerColumn), EmptyCell);
  EXPECT_EQ(Board(turn.row, turn.markerColumn), MarkerCell);
  EXPECT_TRUE(StateIsConsistent());
}

void PrintTo(const EdgeTurn& param, std::ostream* out) { *out << param.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(, PlayerMoveAtTheEdges, testing::Values(
    EdgeTurn{"TopLeftTakesTheLastRow", 1, 1, 9, 14},
    EdgeTurn{"BottomLeftTakesTheFirstRow", 9, 1, 1, -15},
    EdgeTurn{"TopRightTakesTheLastRow", 1, 9, 9, -15},
    EdgeTurn{"BottomRightTakesTheFirstRow", 9, 9, 1, 14}),
    [](const testing::TestParamInfo<EdgeTurn>& info) { return std::string(info.param.name); });
// clang-format on

// Refusals stack one per line and scroll the window at its bottom.
class PlayerMoveScroll : public GameStateTest {};

TEST_F(PlayerMoveScroll, MessagesScrollAtTheBottom) {
  // One row more than the screen needs with its cursor line: the refusal fits on row 25, and the
  // hint on row 26 is the first line whose end scrolls.
  TestConsole device(82, 26);
  LoadExample();
  DrawScreen();
  device.Type("8x3");   // the marker's own row, a hint, then -6 in row 3
  ReadPlayerMove();
  // The hint's line end passed the bottom row: everything moved up one row.
  EXPECT_EQ(device.Line(1), ExampleScreen[1]);
  EXPECT_EQ(device.Line(23), "Koneen pisteet: 11 Pelaajan pisteet: 13");
  EXPECT_EQ(device.Line(24), MarkerRefusal);
  EXPECT_EQ(device.Line(25), Hint);
  EXPECT_EQ(device.Line(26), "");
  // 13 points and the -6 of row 3, column 2.
  EXPECT_EQ(PlayerScore, 7);
}

}   // namespace
