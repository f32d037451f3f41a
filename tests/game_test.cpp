// The game core: the state before the first deal, the deal, and the turn
// cycle with the end of a game, the result and the next deal, played on the
// in-memory console.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "game/deal.h"
#include "game/game_state.h"
#include "game/tick_count.h"
#include "game/turn_cycle.h"
#include "game_fixture.h"
#include "screen/board_screen.h"
#include "screen_reader.h"
#include "search/search_seams.h"
#include "texts.h"

namespace {

// ---------------------------------------------------------------- the deal

// Golden deals, computed apart from this code by an MT19937 of its own.
struct GoldenDeal {
  std::uint32_t ticks;
  int row, column;
  std::vector<std::vector<int>> cells;   // before the marker overwrites its cell
};

const GoldenDeal GoldenDeals[] = {
    {1,
     6,
     6,
     {{-3, 14, 6, 12, -15, -12, -6, 14, -11},
      {-8, -13, -4, -10, -4, -5, 5, -4, 13},
      {1, 10, -3, -6, 5, 0, -9, -2, 11},
      {-9, -15, 1, 5, 12, -3, -2, 1, -3},
      {-11, 13, -10, 8, 9, 6, 14, 9, -6},
      {-13, 5, 0, 11, 10, 11, 9, -13, 9},
      {-14, -7, -10, -14, 11, 5, -13, 2, -3},
      {5, 13, -3, 0, -10, 5, -7, -6, -11},
      {5, 8, 10, -3, -15, -14, 7, 3, 14}}},
    {4000000000u,
     3,
     4,
     {{11, -6, 5, -14, -14, 0, -14, -11, 7},
      {7, 0, -8, 11, -8, -13, -15, 14, 4},
      {7, 0, -8, -5, -2, 1, -15, 6, 8},
      {-12, 7, -7, -9, 2, 5, -6, 14, 5},
      {2, -11, -14, 1, 13, -5, -8, 9, -7},
      {0, 12, 14, 8, -3, 8, 14, 3, 0},
      {9, -5, -8, -2, 9, -6, 12, -6, 5},
      {2, -3, 4, 11, -9, -9, -11, 8, 9},
      {-3, -1, -8, 8, -12, 8, 13, -2, -10}}},
};

class Deal : public GameStateTest {};

// The golden data rests on the deal's draws coming from the standard
// MT19937: seeded with 5489, its first output is 3499211612 and its 10000th
// 4123659995. RandomBelow(2^31) is an output halved; RandomBelow(30) of the
// first, 3499211612 * 30 / 2^32, is 24.
TEST_F(Deal, DrawsComeFromTheStandardMersenneTwister) {
  FixTickCount(5489);
  ReseedFromClock();
  EXPECT_EQ(RandomBelow(1u << 31), 3499211612u >> 1);
  for (int draw = 2; draw < 10000; ++draw) RandomBelow(2);
  EXPECT_EQ(RandomBelow(1u << 31), 4123659995u >> 1);
  ReseedFromClock();
  EXPECT_EQ(RandomBelow(30), 24u);
}

TEST_F(Deal, GridAndMarkerFollowFromTheTickCount) {
  for (const GoldenDeal& deal : GoldenDeals) {
    FixTickCount(deal.ticks);
    NewGame();
    EXPECT_EQ(MarkerRow, deal.row) << deal.ticks;
    EXPECT_EQ(MarkerCol, deal.column) << deal.ticks;
    for (int row = 1; row <= BoardSize; ++row)
      for (int column = 1; column <= BoardSize; ++column) {
        bool marker = row == deal.row && column == deal.column;
        CellValue expected = marker ? MarkerCell : static_cast<CellValue>(deal.cells[row - 1][column - 1]);
        EXPECT_EQ(Board(row, column), expected) << deal.ticks << " [" << row << "," << column << "]";
        EXPECT_EQ(DealtBoard(row, column), expected) << deal.ticks << " [" << row << "," << column << "]";
      }
  }
}

TEST_F(Deal, SameTickCountSameDeal) {
  FixTickCount(77);
  NewGame();
  Grid first = Board;
  int row = MarkerRow, column = MarkerCol;
  FixTickCount(78);
  NewGame();
  FixTickCount(77);
  NewGame();
  EXPECT_EQ(Board, first);
  EXPECT_EQ(MarkerRow, row);
  EXPECT_EQ(MarkerCol, column);
}

// Over many deals: numbers -15..14 only, the marker never in row or column 9,
// one MarkerCell, no trace of the game before, and only per-game state reset.
TEST_F(Deal, NewGameLeavesNoTraceOfThePreviousGame) {
  bool seen[30] = {};
  bool markerRows[10] = {}, markerColumns[10] = {};
  for (std::uint32_t ticks = 0; ticks < 2000; ++ticks) {
    // A played game to start from: cells emptied, scores, flags set.
    for (int i = 0; i < 81; i += 7) Board.cells[i] = EmptyCell;
    ComputerScore = 17;
    PlayerScore = -4;
    GameOver = true;
    ComputerToMove = ticks % 2 == 0;
    FixTickCount(ticks * 7919);
    NewGame();
    ASSERT_FALSE(GameOver);
    ASSERT_EQ(ComputerScore, 0);
    ASSERT_EQ(PlayerScore, 0);
    ASSERT_EQ(ComputerToMove, ticks % 2 == 0);
    ASSERT_GE(MarkerRow, 1);
    ASSERT_LE(MarkerRow, 8);
    ASSERT_GE(MarkerCol, 1);
    ASSERT_LE(MarkerCol, 8);
    markerRows[MarkerRow] = markerColumns[MarkerCol] = true;
    ASSERT_TRUE(StateIsConsistent());
    for (int i = 0; i < 81; ++i) {
      ASSERT_EQ(Board.cells[i], DealtBoard.cells[i]);
      if (Board.cells[i] == MarkerCell) continue;
      ASSERT_GE(Board.cells[i], -15);
      ASSERT_LE(Board.cells[i], 14);
      seen[Board.cells[i] + 15] = true;
    }
  }
  for (bool value : seen) EXPECT_TRUE(value);
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(markerRows[i] && markerColumns[i]) << i;
}

// Every variable starts dirty, so that each one InitProgram sets is seen to
// be set, and each one it leaves alone is seen to be left.
TEST_F(Deal, InitProgramEmptiesBothGridsBeforeTheFirstDeal) {
  for (int i = 0; i < 81; ++i) Board.cells[i] = DealtBoard.cells[i] = 7;
  MarkerRow = 3;
  MarkerCol = 4;
  ComputerScore = 11;
  PlayerScore = -2;
  ComputerToMove = GameOver = QuitRequested = true;
  SearchPly = 5;
  MaxSearchPly = 3;
  PlyFrame frame{};
  MoveNode node{};
  PlyFramePool = &frame;
  MoveNodePool = &node;
  InitProgram();
  for (int i = 0; i < 81; ++i) {
    EXPECT_EQ(Board.cells[i], EmptyCell);
    EXPECT_EQ(DealtBoard.cells[i], EmptyCell);
  }
  EXPECT_EQ(MaxSearchPly, 10);
  EXPECT_FALSE(ComputerToMove);
  EXPECT_FALSE(GameOver);
  EXPECT_EQ(MoveNodePool, nullptr);
  EXPECT_EQ(PlyFramePool, nullptr);
  // Left at what they were: at process start, zero and false.
  EXPECT_EQ(MarkerRow, 3);
  EXPECT_EQ(MarkerCol, 4);
  EXPECT_EQ(ComputerScore, 11);
  EXPECT_EQ(PlayerScore, -2);
  EXPECT_TRUE(QuitRequested);
  EXPECT_EQ(SearchPly, 5);
}

// ---------------------------------------------------------------- the turn cycle

using texts::Draw;
using texts::Hint;
using texts::Loss;
using texts::Prompt;
using texts::Waiting;
using texts::Win;
constexpr int BelowScores = ScoreLine + 1;   // the first row below the score line

class TurnCycle : public GameStateTest {
 protected:
  TurnCycle() { InitProgram(); }

  // One game from the position loaded, as the main routine plays it.
  void PlayLoadedGame() {
    DrawScreen();
    PlayTurns();
    if (GameOver) AnnounceResult();
  }

  TestConsole device{82, 40};
};

// The first game: two identical drawings before the first key; Escape, a
// refusal and a legal move; then the end, with no redraw and no reply.
TEST_F(TurnCycle, FirstGameEndsAfterEscapeAndTheNextLegalMove) {
  FixTickCount(4000000000u);
  int clearsAtFirstKey = -1;
  bool identical = false;
  device.WhenIdle([&] {
    if (clearsAtFirstKey >= 0) return;
    clearsAtFirstKey = device.Clears();
    identical = device.ScreensBeforeClears().back() == device.Lines();
    device.Type(
        "\x1b"
        "3"
        "\x1b"
        "1");   // row 3 is the marker's own
  });
  PlayGames();
  EXPECT_EQ(clearsAtFirstKey, 2);
  EXPECT_TRUE(identical);
  EXPECT_EQ(device.Clears(), 2);
  EXPECT_EQ(device.Line(BelowScores), "Et voi valita tähteä!");
  EXPECT_EQ(device.Line(BelowScores + 1), "");
  EXPECT_TRUE(QuitRequested);
  EXPECT_TRUE(ComputerToMove);   // the move was made, and not answered
  EXPECT_EQ(MarkerRow, 1);
  EXPECT_EQ(PlayerScore, -14);
  EXPECT_EQ(Board(3, 4), EmptyCell);
}

// The player's move is not drawn on its own: the computer searches below the
// old screen, and one redraw shows both moves.
TEST_F(TurnCycle, OneRedrawShowsTheMoveAndTheReply) {
  LoadPosition(
      {{2, ". . . . 4 . 3 . -2"}, {5, ". . . . # . . . ."}, {6, ". . . . . . 5 . ."}, {9, ". . . . . . . . 6"}});
  device.Type("2");
  EXPECT_THROW(PlayLoadedGame(), InputExhausted);
  ASSERT_EQ(device.Clears(), 3);                            // the start, and two cycles
  const auto& searched = device.ScreensBeforeClears()[2];   // before the third clear
  EXPECT_EQ(searched[BelowScores - 1], Waiting);
  EXPECT_EQ(CellField(searched[RowLine(5) - 1], 5), "  ####");   // the old marker still drawn
  const auto& shown = device.ScreensAtKeyWaits().back();
  EXPECT_EQ(CellField(shown[RowLine(5) - 1], 5), "      ");   // the player left it
  EXPECT_EQ(CellField(shown[RowLine(2) - 1], 5), "      ");   // the computer left it
  EXPECT_EQ(CellField(shown[RowLine(2) - 1], 7), "  ####");   // and took column 7
  EXPECT_EQ(shown[ScoreLine - 1], "Koneen pisteet: 3 Pelaajan pisteet: 4");
  EXPECT_EQ(shown[BelowScores - 1], "");
}

struct Ending {
  const char* name;
  Rows rows;
  int computerScore, playerScore;
  bool computerToMove;   // at the start of the cycle
  std::string keys;      // the player's moves
  std::string result;
  bool computerStuck;   // how the game ended
};

class GameEnd : public TurnCycle, public testing::WithParamInterface<Ending> {};

// The final grid is drawn, then the result and the prompt stand below it.
TEST_P(GameEnd, AnnouncesTheResultBelowTheFinalGrid) {
  const Ending& end = GetParam();
  LoadPosition(end.rows, end.computerScore, end.playerScore, 1);
  ComputerToMove = end.computerToMove;
  device.Type(end.keys);
  device.Type("x");   // the key at the prompt
  PlayLoadedGame();
  EXPECT_TRUE(GameOver);
  EXPECT_EQ(ComputerToMove, end.computerStuck);
  EXPECT_TRUE(device.AllTyped());
  const auto& final = device.ScreensAtKeyWaits().back();
  EXPECT_EQ(final[ScoreLine - 1],
            "Koneen pisteet: " + std::to_string(ComputerScore) + " Pelaajan pisteet: " + std::to_string(PlayerScore));
  EXPECT_EQ(final[BelowScores - 1], end.result);
  EXPECT_EQ(final[BelowScores], Prompt);
  EXPECT_EQ(final[BelowScores + 1], "");
  EXPECT_TRUE(StateIsConsistent());
}

void PrintTo(const Ending& param, std::ostream* out) { *out << param.name; }

std::string EndingName(const testing::TestParamInfo<Ending>& info) { return info.param.name; }

// The marker's row holds nothing; the player's column holds a 3.
const Rows EmptyRow = {{5, ". . . . # . . . ."}, {6, ". . . . 3 . . . ."}};

// clang-format off
INSTANTIATE_TEST_SUITE_P(, GameEnd, testing::Values(
    // The player's move leaves the computer's row empty.
    Ending{"ComputerRowEmptyAfterThePlayersMove", {{2, ". . . . 4 . . . ."}, {5, ". . . . # . . . ."}},
           0, 0, false, "2", Win, true},
    // The computer's only move leaves the player's column empty.
    Ending{"PlayerColumnEmptyAfterTheComputersMove", {{2, ". . . . 4 . 3 . ."}, {5, ". . . . # . . . ."}},
           0, 0, false, "2", Win, false},
    // The three results, compared as signed numbers.
    Ending{"DrawAtZero", EmptyRow, 0, 0, true, "", Draw, true},
    Ending{"DrawAtMinusSeven", EmptyRow, -7, -7, true, "", Draw, true},
    Ending{"WinBehindZero", EmptyRow, -5, -3, true, "", Win, true},
    Ending{"LossBehindZero", EmptyRow, -3, -5, true, "", Loss, true},
    Ending{"Win", EmptyRow, 3, 5, true, "", Win, true},
    Ending{"Loss", EmptyRow, 5, 3, true, "", Loss, true},
    // -15, the lowest number, is one to take like any other: a line that
    // holds nothing else is no empty line, at either side's turn.
    Ending{"PlayerColumnHoldingOnlyMinusFifteen",
           {{2, ". . . . 4 . 3 . ."}, {5, ". . . . # . . . ."}, {8, ". . . . . . -15 . ."}},
           0, 0, false, "28", Loss, true},
    Ending{"ComputerRowHoldingOnlyMinusFifteen",
           {{2, ". . . . 4 . -15 . ."}, {5, ". . . . # . . . ."}, {8, ". . . . . . 3 . ."}},
           0, 0, false, "28", Win, true}), EndingName);
// clang-format on

// Escape at the prompt deals the next game; it is no request to quit.
TEST_F(TurnCycle, EscapeAtThePromptDoesNotQuit) {
  LoadPosition(EmptyRow);
  ComputerToMove = true;
  device.Type("\x1b");
  PlayLoadedGame();
  EXPECT_TRUE(device.AllTyped());
  EXPECT_FALSE(QuitRequested);
}

// Left without a move, the computer opens the next game: its message stands
// below the fresh grid before any key is read.
TEST_F(TurnCycle, ComputerLeftWithoutAMoveOpensTheNextGame) {
  LoadPosition(EmptyRow);
  ComputerToMove = true;
  device.Type("x");
  PlayLoadedGame();
  const std::size_t waits = device.ScreensAtKeyWaits().size();
  FixTickCount(1);
  EXPECT_THROW(PlayGame(), InputExhausted);
  ASSERT_EQ(device.ScreensAtKeyWaits().size(), waits + 1);   // no key before the reply
  ASSERT_EQ(device.Clears(), 4);
  const auto& fresh = device.ScreensBeforeClears()[3];
  EXPECT_EQ(fresh[23 - 1], "      !");
  EXPECT_EQ(CellField(fresh[RowLine(6) - 1], 6), "  ####");   // the dealt marker
  EXPECT_EQ(fresh[BelowScores - 1], Waiting);
  EXPECT_EQ(MarkerRow, 6);
  EXPECT_NE(MarkerCol, 6);
  EXPECT_EQ(Board(6, 6), EmptyCell);
}

// The second code of a key pressed at the prompt is the next game's first key.
TEST_F(TurnCycle, SecondCodeOfThePromptKeyIsTheNextGamesFirst) {
  LoadPosition({{2, ". . . . 4 . 3 . ."}, {5, ". . . . # . . . ."}});
  device.Type("2");
  device.Type("\x1b[A");   // Up at the prompt: 0, then 72
  PlayLoadedGame();
  ASSERT_FALSE(ComputerToMove);   // the player was stuck: the player opens
  FixTickCount(1);
  EXPECT_THROW(PlayGame(), InputExhausted);
  EXPECT_EQ(device.Line(BelowScores), Hint);
  EXPECT_EQ(device.Line(BelowScores + 1), "");
}

}   // namespace

namespace {

// ---------------------------------------------------------------- soak

// A random player: mostly legal digits, sometimes refused rows and other
// keys, any key at the prompt. At every turn it checks the game state
// against its invariants and the moves it saw, and once time is up it quits.
// At the first broken invariant it types nothing more, which ends the input
// and so the game there.
class RandomPlayer {
 public:
  // The soak's own time limit, past its length: a game that never lets the
  // player quit fails it rather than running on.
  static constexpr std::chrono::seconds GivingUp{120};

  RandomPlayer(MemoryDevice& device, std::chrono::seconds length, unsigned seed)
      : device(device), random(seed), deadline(std::chrono::steady_clock::now() + length) {}

  int Games() const { return games; }
  int Moves() const { return moves; }

  void Turn() {
    CheckState();
    if (testing::Test::HasFatalFailure()) return;
    if (GameOver) return AtThePrompt();
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline + GivingUp) {
      FAIL() << "the games went on " << GivingUp.count() << " s past their time: Escape and a legal move did not quit";
    }
    if (now >= deadline && games > 0) {
      device.Type("\x1b" + Digit(LegalRows()));
      return;
    }
    switch (random() % 10) {
      case 0: device.Type(Junk()); return;
      case 1: device.Type(std::to_string(MarkerRow)); return;   // refused: the marker's own row
      default: break;
    }
    fromColumn = MarkerCol;
    chosenRow = LegalRows()[random() % LegalRows().size()];
    computerBefore = ComputerScore;
    playerBefore = PlayerScore;
    device.Type(std::to_string(chosenRow));
    ++moves;
  }

 private:
  std::vector<int> LegalRows() const {
    std::vector<int> rows;
    for (int row = 1; row <= BoardSize; ++row)
      if (IsNumber(Board(row, MarkerCol))) rows.push_back(row);
    return rows;
  }
  static std::string Digit(const std::vector<int>& rows) { return std::to_string(rows.front()); }

  std::string Junk() {
    static const char* const keys[] = {"x", " ", "\r", "0", "\x1b[A", "\x1b[24~", "ä", "\x03", "\x1bOP"};
    return keys[random() % (sizeof keys / sizeof keys[0])];
  }

  void AtThePrompt() {
    ++games;
    chosenRow = 0;
    device.Type(Junk());
  }

  // The invariants of the game state, and the scores against the moves.
  void CheckState() {
    ASSERT_TRUE(StateIsConsistent());
    int taken = 0;
    for (int row = 1; row <= BoardSize; ++row)
      for (int column = 1; column <= BoardSize; ++column) {
        CellValue dealt = DealtBoard(row, column);
        bool entered = Board(row, column) == EmptyCell || Board(row, column) == MarkerCell;
        if (entered && dealt != MarkerCell) taken += dealt;
      }
    ASSERT_EQ(ComputerScore + PlayerScore, taken);
    if (chosenRow != 0 && MarkerRow == chosenRow) {
      ASSERT_EQ(PlayerScore, playerBefore + DealtBoard(chosenRow, fromColumn));
      ASSERT_EQ(ComputerScore, computerBefore + (MarkerCol == fromColumn ? 0 : DealtBoard(MarkerRow, MarkerCol)));
    }
    // Between searches every record ever allocated is back in a pool, and
    // the pools grow only to what the fullest search so far has needed.
    ASSERT_EQ(RecordsAllocated - allocatedBefore, static_cast<std::uint32_t>(PooledMoveNodes() + PooledPlyFrames()));
    ASSERT_LE(PooledMoveNodes(), MaxMoveNodes);
    ASSERT_LE(PooledPlyFrames(), MaxPlyFrames);
  }

  MemoryDevice& device;
  std::mt19937 random;
  std::chrono::steady_clock::time_point deadline;
  int games = 0, moves = 0;
  int fromColumn = 0, chosenRow = 0;
  int computerBefore = 0, playerBefore = 0;
  std::uint32_t allocatedBefore = RecordsAllocated;   // by earlier tests in this process
};

std::uint32_t SoakTicks;

// Whole games, for as long as LUKURUUTU_SOAK_SECONDS says (a few seconds by
// default; the soak label runs it for a minute).
class Soak : public GameStateTest {};

TEST_F(Soak, RandomGamesKeepTheInvariants) {
  TestConsole device(82, 60);
  const char* seconds = std::getenv("LUKURUUTU_SOAK_SECONDS");
  RandomPlayer player(device, std::chrono::seconds(seconds != nullptr ? std::atoi(seconds) : 2), 4242);
  SoakTicks = 99;
  ReadTickCount = [] { return SoakTicks++; };
  device.WhenIdle([&] { player.Turn(); });
  bool stopped = false;
  try {
    PlayGames();
  } catch (const InputExhausted&) {
    stopped = true;
  }
  EXPECT_EQ(stopped, HasFatalFailure()) << "the keys ran out, yet every invariant held";
  EXPECT_TRUE(stopped || QuitRequested);
  EXPECT_GE(player.Games(), 1);
  std::printf("soak: %d games, %d moves of the player\n", player.Games(), player.Moves());
}

}   // namespace
