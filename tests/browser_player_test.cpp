// The page as a player plays it on the board: each move shown and said, what
// to do next, the end as an end with its result's panel, the tally in every
// view and across tabs, the page's Esc that asks first, and the end's
// races, in the browser that LUKURUUTU_BROWSER names.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "browser_fixture.h"
#include "browser_session.h"
#include "game/game_state.h"
#include "game_player.h"
#include "screen_reader.h"
#include "texts.h"

namespace {

std::string Signed(int value) {
  std::string text = std::to_string(value);
  if (value >= 0) text.insert(text.begin(), '+');
  return text;
}

bool IsResult(const std::string& line) { return line == texts::Win || line == texts::Draw || line == texts::Loss; }

// The board as a player reads it, beyond the game's own screen: the marks of
// the last move, the line that says it in words, the turn, the page's tips.
class PlayerBoard : public Browser {
 protected:
  // What the board says besides its cells, read at once.
  BrowserSession::Moves Moves() { return browser->ReadMoves(); }
  bool Shows(const std::string& id) { return Moves().Shows(id); }
  // The last move's marks on the board, in the order of the board's cells:
  // "player +14 at 3,5; computer +10 at 3,7".
  std::string Marks() { return Moves().marks; }
  // The cell the player has just taken from, while the computer thinks.
  std::string Taking() { return Moves().taking; }
  // How many of the board's announcements say text.
  int TimesSaid(const std::string& text) {
    const std::string said = Said();
    int count = 0;
    for (std::size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1)) ++count;
    return count;
  }
  bool DialogOpen() { return Moves().asking; }
  bool ResultShown() { return Shows("result"); }

  // A random move tapped on the board, which shows at once that it is the
  // player's and says it; once the reply is drawn, both takes marked, the
  // line in words, the computer's take said with the scores, each once.
  // The board after the reply; computerStuck whether the computer had
  // nothing on its row.
  Shown MoveShownAndSaid(const Shown& now, std::mt19937& random, bool& computerStuck) {
    std::vector<int> rows;
    for (int row = 1; row <= BoardSize; ++row)
      if (IsNumber(now.grid(row, now.column))) rows.push_back(row);
    EXPECT_FALSE(rows.empty());
    if (rows.empty()) return now;
    const int row = rows[random() % rows.size()];
    const int taken = now.grid(row, now.column);
    const std::string mine = "Otit " + std::to_string(taken) + " riviltä " + std::to_string(row);
    browser->ForgetSaid();   // what is said from here
    EXPECT_TRUE(board->TapCell(row));
    // At once, from the key sent and the screen before it.
    EXPECT_TRUE(Eventually([&] { return Moves().lastMove.rfind(mine, 0) == 0; })) << Moves().lastMove;
    const BrowserSession::Moves thinking = Moves();
    if (Now().grid == now.grid) {   // the reply has not come yet
      EXPECT_EQ(thinking.taking, std::to_string(row) + "," + std::to_string(now.column));
      EXPECT_EQ(thinking.turn, "Kone miettii");
    }
    Shown next = Settle(*board, &now.grid);
    computerStuck = next.row == row && next.column == now.column;
    const std::string player =
        "player " + Signed(taken) + " at " + std::to_string(row) + "," + std::to_string(now.column);
    std::string expectedMarks = player, words = mine;
    if (!computerStuck) {
      const int reply = now.grid(row, next.column);
      const std::string computer =
          "computer " + Signed(reply) + " at " + std::to_string(row) + "," + std::to_string(next.column);
      expectedMarks = next.column < now.column ? computer + "; " + player : player + "; " + computer;
      const std::string theirs = "Kone otti " + std::to_string(reply) + " sarakkeelta " + std::to_string(next.column);
      words += " · " + theirs;
      // Said a moment late after a new deal, once the reader is through it.
      EXPECT_TRUE(Eventually([&] { return TimesSaid(theirs + ". " + ScoreLineOf(next) + ".") == 1; })) << Said();
    }
    EXPECT_TRUE(Eventually([&] { return Marks() == expectedMarks; })) << Marks() << " against " << expectedMarks;
    EXPECT_EQ(Moves().lastMove, words);
    EXPECT_TRUE(Eventually([&] { return TimesSaid(mine + ".") == 1; })) << Said();
    EXPECT_EQ(Taking(), "");
    EXPECT_FALSE(Shows("instructions")) << "the instructions after a move";
    return next;
  }

  // The result's panel over the board, once the game has a result: the
  // result, what ended the game, both scores, the tally with its streaks,
  // the focus on "Seuraava peli"; the end said once.
  void ResultPanelShown(const Shown& end, bool computerStuck) {
    const std::string why =
        computerStuck ? "Koneen rivillä ei ole enää numeroita." : "Sarakkeellasi ei ole enää numeroita.";
    ASSERT_TRUE(Eventually([&] { return ResultShown(); })) << "no result panel";
    EXPECT_TRUE(Overlap(browser->BoxOf("#result"), browser->BoxOf("#grid")));
    EXPECT_TRUE(Inside(browser->BoxOf("#result"), 390, 844));
    const BrowserSession::Moves moves = Moves();
    EXPECT_EQ(moves.resultText, end.below[0]);
    EXPECT_EQ(moves.resultWhy, why);
    EXPECT_EQ(moves.resultScores, "Sinä " + std::to_string(end.player) + " · Kone " + std::to_string(end.computer));
    EXPECT_NE(moves.resultTally.find("Voitot"), std::string::npos) << moves.resultTally;
    EXPECT_NE(moves.resultTally.find("Putki"), std::string::npos) << moves.resultTally;
    EXPECT_TRUE(Eventually([&] { return browser->Texts().focused == "Seuraava peli"; })) << browser->Texts().focused;
    EXPECT_EQ(TimesSaid("Peli päättyi. " + why + " " + end.below[0]), 1) << Said();
  }

  // The board's grid as the game shows it now.
  Shown Now() {
    Shown shown;
    EXPECT_TRUE(Parse(board->Screen(), shown));
    return shown;
  }
};

// A whole game tapped on an upright phone: each move, while the computer
// thinks, shows the cell taken and says it; the reply marks the player's
// take in the cell it left empty and the computer's beside the marker,
// in words on the board's line and once for a screen reader with the new
// scores. At the end, the result's panel over the board, what ended the
// game, and "Seuraava peli" with the focus, which deals the next game.
TEST_F(PlayerBoard, EachMoveIsShownAndSaid) {
  if (!OpenBoard(390, 844, true, "")) GTEST_SKIP() << "no upright phone's window";
  Shown now = Settle(*board, nullptr);
  EXPECT_EQ(Marks(), "");
  std::mt19937 random(PlaySeed());
  SCOPED_TRACE("LUKURUUTU_PLAY_SEED=" + std::to_string(PlaySeed()));
  for (int move = 0;; ++move) {
    SCOPED_TRACE("move " + std::to_string(move));
    bool computerStuck = false;
    Shown next = MoveShownAndSaid(now, random, computerStuck);
    if (HasFailure()) return;
    if (IsResult(next.below[0])) {
      ResultPanelShown(next, computerStuck);
      const BrowserSession::Box button = browser->BoxOf("#next-game");
      EXPECT_GE(button.height, 44);
      std::this_thread::sleep_for(std::chrono::milliseconds(600));   // past the panel's arrival
      browser->Tap(button.x + button.width / 2, button.y + button.height / 2);
      Shown deal = Settle(*board, &next.grid);
      EXPECT_EQ(deal.player, 0);
      EXPECT_FALSE(ResultShown()) << "the result's panel over the next game";
      // The side that was to move opens the next game: a computer stuck
      // has taken its first number already.
      if (computerStuck) break;
      EXPECT_EQ(deal.computer, 0);
      EXPECT_EQ(Marks(), "") << "the last game's marks on the next";
      EXPECT_EQ(Moves().turn, "Sinun vuorosi");
      break;
    }
    EXPECT_EQ(Moves().turn, "Sinun vuorosi");
    now = next;
  }
}

// A game to follow on an upright phone, from its deal to its result: every
// move shows and says both takes; a reload in the middle finds the same
// position, with no move's marks or words from before it (the page saw none
// of the replay's keys) and the turn said; the game ends with the result's
// panel; and the result is counted once with another tab of the same
// browser open, which follows the count. WebKit makes no window this
// narrow.
TEST_F(PlayerBoard, AGameToFollowOnAPhone) {
  if (!OpenBoard(390, 844, true, "")) GTEST_SKIP() << "no upright phone's window";
  const bool twoTabs = browser->OpenSecondTab();
  if (twoTabs) browser->SwitchToTab(0);
  Shown now = Settle(*board, nullptr);
  ASSERT_EQ(TallyCount(Tally()), 0) << Tally();
  std::mt19937 random(PlaySeed());
  SCOPED_TRACE("LUKURUUTU_PLAY_SEED=" + std::to_string(PlaySeed()));
  for (int move = 0;; ++move) {
    SCOPED_TRACE("move " + std::to_string(move));
    bool computerStuck = false;
    Shown next = MoveShownAndSaid(now, random, computerStuck);
    if (HasFailure()) return;
    if (IsResult(next.below[0])) {
      ASSERT_GE(move, 2) << "the game ended before its reload";
      ResultPanelShown(next, computerStuck);
      break;
    }
    if (move == 1) {
      // The reload, once the page has kept both moves.
      EXPECT_TRUE(Eventually([&] { return browser->ReadKeptGame().count == 2; })) << browser->ReadKeptGame().record;
      browser->Reload();
      EXPECT_TRUE(Eventually([&] { return !browser->ReadKeptGame().replaying; })) << "the replay never ended";
      const Shown again = Settle(*board, nullptr);
      EXPECT_EQ(again.grid, next.grid) << "another position after the reload";
      EXPECT_EQ(again.row, next.row);
      EXPECT_EQ(again.column, next.column);
      EXPECT_EQ(again.player, next.player);
      EXPECT_EQ(again.computer, next.computer);
      const BrowserSession::Moves moves = Moves();
      EXPECT_EQ(moves.marks, "") << "marks of a move the page did not see";
      EXPECT_FALSE(moves.Shows("last-move")) << "a move's line after the reload: " << moves.lastMove;
      EXPECT_FALSE(moves.Shows("instructions")) << "the first move's instructions after two moves";
      EXPECT_EQ(moves.turn, "Sinun vuorosi");
      EXPECT_FALSE(moves.Shows("result"));
      EXPECT_EQ(TallyCount(Tally()), 0) << Tally();
    }
    EXPECT_EQ(Moves().turn, "Sinun vuorosi");
    now = next;
  }
  EXPECT_EQ(TallyCount(Tally()), 1) << Tally();
  EXPECT_EQ(TallyCount(Moves().resultTally), 1) << Moves().resultTally;
  if (!twoTabs) {
    std::cout << "(one tab: the browser opens no second page sharing its storage)" << std::endl;
    return;
  }
  browser->SwitchToTab(1);
  EXPECT_TRUE(Eventually([&] { return TallyCount(Tally()) == 1; })) << "the other tab did not follow: " << Tally();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(TallyCount(Tally()), 1) << "counted twice: " << Tally();
  browser->SwitchToTab(0);
  EXPECT_EQ(TallyCount(Tally()), 1) << "counted twice: " << Tally();
}

// Until the first move the board shows the game's instructions; the turn
// always. A tap outside the marker's column says which column to take
// from, and types nothing; a tap while the computer thinks is not taken
// for the next turn (a key typed ahead still is, as in a terminal).
TEST_F(PlayerBoard, BoardSaysWhatToDo) {
  OpenBoard(DesktopWidth, DesktopHeight, false);
  Shown now = Settle(*board, nullptr);
  EXPECT_TRUE(Shows("instructions"));
  EXPECT_NE(Moves().instructions.find("laatan sarakkeella"), std::string::npos) << Moves().instructions;
  EXPECT_EQ(Moves().turn, "Sinun vuorosi");
  const int other = now.column % BoardSize + 1;
  int row = 1;
  while (!IsNumber(now.grid(row, other))) ++row;
  Press("#grid tbody tr:nth-child(" + std::to_string(row) + ") td:nth-child(" + std::to_string(other + 1) + ")");
  const std::string tip = "Ota numero sarakkeelta " + std::to_string(now.column) + ".";
  EXPECT_TRUE(Eventually([&] { return Moves().tip == tip; })) << Moves().tip;
  EXPECT_TRUE(Eventually([&] { return HasSaid(tip); })) << Said();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Now().grid, now.grid) << "the tap outside the column moved";
  EXPECT_EQ(Now().below[0], "") << "the tap outside the column typed a key";

  std::vector<int> rows;
  for (int r = 1; r <= BoardSize; ++r)
    if (IsNumber(now.grid(r, now.column))) rows.push_back(r);
  ASSERT_GE(rows.size(), 2u);
  ASSERT_TRUE(board->TapCell(rows[0]));
  ASSERT_TRUE(board->TapCell(rows[1]));   // during the first search, the longest
  const bool inTime = Now().grid == now.grid;
  Shown next = Settle(*board, &now.grid);
  EXPECT_EQ(Moves().tip, "") << "the tip stays after a move";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  if (!inTime) GTEST_SKIP() << "the reply came before the second tap";
  const Shown after = Settle(*board, nullptr);
  EXPECT_EQ(after.player, now.grid(rows[0], now.column)) << "the tap during the search was taken as the next move";
  EXPECT_EQ(after.row, rows[0]) << "the tap during the search was taken as the next move";
  EXPECT_EQ(after.below[0], "") << "the tap during the search was typed";
  EXPECT_EQ(Moves().turn, "Sinun vuorosi");
}

// The tally in either view, with the streaks: each result counted once,
// added to what another tab has counted meanwhile and followed as another
// tab counts; a stored record of anything but small counts is dropped.
TEST_F(PlayerBoard, TallyIsEverywhereAndAddsUp) {
  OpenBoard(DesktopWidth, DesktopHeight, false, "terminal");
  ASSERT_TRUE(browser->WaitFor(ScoreLineShown));
  EXPECT_TRUE(Shows("tally-text")) << "no tally in the terminal's view";
  EXPECT_EQ(Tally(), "Voitot 0 · Tasapelit 0 · Häviöt 0 · Putki 0 · Paras putki 0");
  for (const char* broken : {R"({"wins":-5,"draws":0,"losses":0})", R"({"wins":1e21,"draws":0,"losses":0})",
                             R"({"wins":2.5,"draws":0,"losses":0})", R"({"wins":"3","draws":0,"losses":0})",
                             R"({"wins":3,"draws":0,"losses":0,"streak":-1})"}) {
    SCOPED_TRACE(broken);
    browser->StoreTally(broken, false);
    browser->Reload();
    EXPECT_TRUE(Eventually([&] { return TallyCount(Tally()) == 0; })) << Tally();
  }
  // Another tab counts while this one plays: its record is followed, and
  // this tab's result is added to it.
  const std::string theirs = R"({"wins":5,"draws":1,"losses":2,"streak":0,"best":3})";
  browser->StoreTally(theirs, true);
  EXPECT_TRUE(Eventually([&] { return TallyCount(Tally()) == 8; })) << "the other tab not followed: " << Tally();
  const std::string later = R"({"wins":6,"draws":1,"losses":2,"streak":1,"best":3})";
  browser->StoreTally(later, false);   // no event yet
  std::mt19937 random(PlaySeed());
  Shown shown = Settle(*browser, nullptr);
  PlayOneGame(*browser, shown, random, false);
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(Eventually([&] { return TallyCount(Tally()) == 10; })) << "not added to the other tab's: " << Tally();
  const std::string stored = browser->StoredTally();
  EXPECT_NE(stored.find("\"draws\":1"), std::string::npos) << stored;
  const Shown end = Settle(*browser, nullptr);
  if (end.below[0] == texts::Win)
    EXPECT_NE(Tally().find("Putki 2 · Paras putki 3"), std::string::npos) << Tally();
  else
    EXPECT_NE(Tally().find("Putki 0 · Paras putki 3"), std::string::npos) << Tally();
  Press("#view");
  ASSERT_TRUE(Eventually([&] { return browser->ReadView().shown == "board"; }));
  EXPECT_TRUE(Shows("tally-text")) << "no tally in the board's view";
}

// The page's Esc stands apart from the digits, no larger than they are,
// and asks before it ends the game; once it is armed, the board says so.
TEST_F(PlayerBoard, PagesEscapeAsksFirst) {
  if (!OpenBoard(390, 844, true, "")) GTEST_SKIP() << "no upright phone's window";
  Shown now = Settle(*board, nullptr);
  const BrowserSession::Box escape = browser->BoxOf("#escape"), seven = browser->BoxOf("#keys button:nth-child(7)");
  EXPECT_LE(escape.width, seven.width);
  EXPECT_LE(escape.height, seven.height);
  for (int key = 1; key <= 9; ++key) {
    const BrowserSession::Box digit = browser->BoxOf("#keys button:nth-child(" + std::to_string(key) + ")");
    const int apart = std::max({escape.x - (digit.x + digit.width), digit.x - (escape.x + escape.width),
                                escape.y - (digit.y + digit.height), digit.y - (escape.y + escape.height)});
    EXPECT_GE(apart, 24) << "Esc beside " << key;
  }
  browser->TapKey("Esc");
  ASSERT_TRUE(Eventually([&] { return DialogOpen(); })) << "Esc did not ask";
  EXPECT_EQ(Moves().question, "Lopetetaanko peli seuraavan siirron jälkeen?");
  Press("#confirm-no", true);
  ASSERT_TRUE(Eventually([&] { return !DialogOpen(); }));
  EXPECT_FALSE(Shows("armed"));
  board->SendText(std::to_string(LegalRow(board->Screen())));
  now = Settle(*board, &now.grid);   // the game goes on: the reply
  EXPECT_EQ(browser->Status(), "");
  browser->TapKey("Esc");
  ASSERT_TRUE(Eventually([&] { return DialogOpen(); }));
  Press("#confirm-yes", true);
  EXPECT_TRUE(Eventually([&] { return Shows("armed"); })) << "the board does not say the game is ending";
  EXPECT_EQ(Moves().armed, "Peli päättyy seuraavan siirtosi jälkeen.");
  board->SendText(std::to_string(LegalRow(board->Screen())));
  EXPECT_TRUE(Eventually([&] { return browser->Status() == Ended; })) << browser->Status();
}

// The end's races: "Uusi peli" between the game's end and its last screen
// drawn; "Uusi peli" during the first search; a tap on the end's panel as
// it arrives. Each leaves the next game playable, or asks first.
TEST_F(PlayerBoard, EndsRaceNothing) {
  OpenBoard(DesktopWidth, DesktopHeight, false);
  Shown now = Settle(*board, nullptr);
  // "Uusi peli" during the first search asks.
  board->SendText(std::to_string(LegalRow(board->Screen())));
  Press("#new-game");
  EXPECT_TRUE(Eventually([&] { return DialogOpen(); })) << "the game left without asking during the search";
  Press("#confirm-no");
  now = Settle(*board, &now.grid);

  // The program's end drawn late (the page's drawing held up): "Uusi peli"
  // pressed before it is drawn starts a game that plays.
  browser->HoldDrawing(1500);
  board->SendKeys("Escape");
  board->SendText(std::to_string(LegalRow(board->Screen())));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(browser->ReadBoard().ended) << "drawn already";
  Press("#new-game");
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_FALSE(browser->ReadBoard().ended) << "the end over the new game";
  EXPECT_FALSE(Moves().keysDisabled);
  Shown fresh = Settle(*board, nullptr);
  EXPECT_EQ(fresh.player, 0);
  board->SendText(std::to_string(LegalRow(board->Screen())));
  EXPECT_TRUE(Eventually([&] { return Now().grid != fresh.grid; }, std::chrono::seconds(20)))
      << "the new game plays not";

  // A tap on the end's panel as it arrives, on a phone, leaves the focus
  // on "Pelaa uudelleen", and Enter starts the next game.
  if (!OpenBoard(390, 844, true, "")) return;
  now = Settle(*board, nullptr);
  board->SendKeys("Escape");
  board->SendText(std::to_string(LegalRow(board->Screen())));
  ASSERT_TRUE(Eventually([&] { return browser->ReadBoard().ended; }, std::chrono::seconds(5)));
  const BrowserSession::Box panel = browser->BoxOf("#ended-text");
  browser->Tap(panel.x + panel.width / 2, panel.y + panel.height / 2);
  EXPECT_EQ(browser->Texts().focused, "Pelaa uudelleen");
  browser->SendKeys("Enter");
  EXPECT_TRUE(Eventually([&] { return !browser->ReadBoard().ended; })) << "Enter started nothing";
}

// The pictures of a move just made and of a result's panel on the board,
// upright and on its side, into the folder that LUKURUUTU_SCREENSHOTS names
// (docs/ for theirs). Without it, skipped.
TEST_F(PlayerBoard, Screenshots) {
  const char* folder = std::getenv("LUKURUUTU_SCREENSHOTS");
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "LUKURUUTU_SCREENSHOTS names no folder";
  struct Picture {
    const char* suffix;
    int width, height;
  };
  for (const Picture& picture : {Picture{"", 390, 844}, Picture{"-landscape", 844, 390}}) {
    if (!OpenBoard(picture.width, picture.height, true)) continue;
    Shown now = Settle(*board, nullptr);
    board->SendText(std::to_string(LegalRow(board->Screen())));
    now = Settle(*board, &now.grid);
    ASSERT_TRUE(Eventually([&] { return Marks() != ""; }));
    browser->Screenshot(std::string(folder) + "/board-move" + picture.suffix + ".png");
    std::mt19937 random(PlaySeed());
    PlayOneGame(*board, now, random, false);
    ASSERT_TRUE(Eventually([&] { return ResultShown(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    browser->Screenshot(std::string(folder) + "/result-panel" + picture.suffix + ".png");
  }
}
}   // namespace
