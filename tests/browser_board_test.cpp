// The page's board view: the page draws the board itself, from what the
// terminal holds, and the player taps its cells; a screen reader is given
// it as a table. Played by the board's own session (BoardSession), which
// writes what the board shows out as the game's screen, so that the same
// player and readers check it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "browser_fixture.h"
#include "browser_session.h"
#include "game/game_state.h"
#include "game_player.h"
#include "screen_reader.h"
#include "texts.h"

namespace {

// On an upright phone the page shows the board by itself (WebKit's window
// gets no narrower than about 450 px: the last window is for it), its
// numbers at least 14 px, and the board, the score line, the messages and the keys
// inside the window with nothing to scroll. A whole game is played by
// tapping the cells of the marker's column, every reply checked as the
// board shows it, which is what the terminal holds.
TEST_F(Browser, UprightPhonePlaysAWholeGameByTappingTheBoard) {
  constexpr Viewport Upright[] = {{360, 780}, {390, 844}, {320, 568}, {460, 900}};
  for (const Viewport& phone : Upright) {
    SCOPED_TRACE(std::to_string(phone.width) + " x " + std::to_string(phone.height));
    if (!OpenBoard(phone.width, phone.height, true, "")) continue;
    ASSERT_TRUE(board->WaitFor(ScoreLineShown));
    EXPECT_EQ(browser->ReadView().shown, "board");
    const BrowserSession::BoardFit fit = browser->ReadBoardFit();
    EXPECT_GE(fit.font, 14.0) << "the grid's numbers";
    EXPECT_FALSE(fit.scrolls) << "the board scrolls";
    EXPECT_EQ(fit.wider, 0) << "numbers wider than their cells";
    const BrowserSession::Box keys = browser->BoxOf("#keys"), footer = browser->BoxOf("footer");
    EXPECT_TRUE(Inside(keys, phone.width, phone.height));
    EXPECT_TRUE(Inside(footer, phone.width, phone.height));
    for (const char* part : {"#grid", "#scores", "#messages"}) {
      const BrowserSession::Box box = browser->BoxOf(part);
      EXPECT_TRUE(Inside(box, phone.width, phone.height)) << part;
      EXPECT_FALSE(Overlap(box, keys)) << part;
    }
    Shown onBoard, inTerminal;
    ASSERT_TRUE(Parse(board->Screen(), onBoard));
    ASSERT_TRUE(Parse(browser->Screen(), inTerminal));
    EXPECT_EQ(onBoard.grid, inTerminal.grid) << "the board is not what the terminal holds";
    PlayAWholeGame(*board);
    if (HasFailure()) return;
  }
}

// The browser's zoom makes the board's text larger, never smaller: a fifth
// larger at 200 %, and larger still at 300 %, where the board is as wide as
// the window; the keys stay in the window's width, beneath the board, where
// the page scrolls down to them.
TEST_F(Browser, ZoomMakesTheBoardLarger) {
  if (BrowserUnderTest() == "webkit") GTEST_SKIP() << "WebKit's driver has no zoom of its own to set";
  OpenBoard(390, 844, true);
  ASSERT_TRUE(board->WaitFor(ScoreLineShown));
  double before = 0;   // the numbers' size at the last zoom, in the pixels of 100 %
  for (double zoom : {1.0, 2.0, 3.0}) {
    SCOPED_TRACE(std::to_string(zoom) + " x");
    browser->Zoom(zoom);
    double size = 0;
    ASSERT_TRUE(Eventually([&] {
      const BrowserSession::BoardFit fit = browser->ReadBoardFit();
      size = zoom * fit.font;
      return fit.width == static_cast<int>(std::lround(390 / zoom));
    }));
    EXPECT_GT(size, before * (zoom <= 2 ? 1.2 : 1.0)) << "the numbers, at " << size << " px against " << before;
    const BrowserSession::Box keys = browser->BoxOf("#keys");
    EXPECT_TRUE(keys.x >= 0 && keys.x + keys.width <= static_cast<int>(std::lround(390 / zoom)));
    EXPECT_FALSE(Overlap(keys, browser->BoxOf("#board")));
    before = size;
  }
}

// Elsewhere the terminal is the page's view, and the view the player
// chooses is the one the page opens with next time.
TEST_F(Browser, ViewChosenIsKept) {
  OpenBoard(DesktopWidth, DesktopHeight, false, "");
  ASSERT_TRUE(browser->WaitFor(ScoreLineShown));
  EXPECT_EQ(browser->ReadView().shown, "terminal");
  EXPECT_LE(browser->BoxOf("#board").width, 1) << "the board shows beside the terminal";
  Press("#view");
  ASSERT_TRUE(Eventually([&] { return browser->ReadView().shown == "board"; }));
  ASSERT_TRUE(board->WaitFor(ScoreLineShown));
  EXPECT_EQ(browser->Texts().focused, "") << "the keys are not the game's after the switch";
  browser->SendText("x");
  EXPECT_TRUE(board->WaitFor([](const Capture& shown) { return ShowsUnderTheScores(shown, texts::Hint); }));
  browser->Reload();
  EXPECT_TRUE(Eventually([&] { return browser->ReadView().shown == "board"; })) << "the choice was not kept";
  EXPECT_EQ(browser->ReadView().switchText, "Pääte");
}

// A screen reader is given the board as a table: named by where the marker
// is, its columns and rows headed, every cell named, an empty one and the
// marker by words, and its rows and columns numbered as the game numbers
// them (rivi 4, sarake 3 is row 4, column 3; the headers not counted),
// whichever engine gives it to the reader. After each move it hears the score line and the game's
// messages, briefly (the terminal's own reading of its rows is off here),
// and at the end the result, the prompt and the page's end.
TEST_F(Browser, ScreenReaderWalksTheBoardAndHearsEachMove) {
  OpenBoard(DesktopWidth, DesktopHeight, false);
  Shown first = Settle(*board, nullptr);
  if (BrowserUnderTest() == "chromium") {
    const BrowserSession::Table table = browser->ReadTable();
    EXPECT_EQ(table.name, "Ruudukko, laatta rivillä " + std::to_string(first.row) + ", sarakkeella " +
                              std::to_string(first.column));
    ASSERT_EQ(table.rows.size(), 10u);
    std::string heads = "cell:";
    for (int column = 1; column <= BoardSize; ++column) heads += "|columnheader:sarake " + std::to_string(column);
    EXPECT_EQ(table.rows[0], heads);
    for (int row = 1; row <= BoardSize; ++row) {
      std::string cells = "rowheader:rivi " + std::to_string(row);
      for (int column = 1; column <= BoardSize; ++column) {
        const CellValue value = first.grid(row, column);
        cells += "|cell:" + (value == MarkerCell  ? std::string("laatta")
                             : value == EmptyCell ? std::string("tyhjä")
                                                  : std::to_string(value));
      }
      EXPECT_EQ(table.rows[row], cells);
    }
  }
  // Row 0 is the header row, column 0 the header column: neither numbered.
  const auto index = [](int number) { return number == 0 ? std::string() : std::to_string(number); };
  std::vector<std::string> numbered;
  for (int row = 0; row <= BoardSize; ++row) {
    std::string cells;
    for (int column = 0; column <= BoardSize; ++column)
      cells.append(column == 0 ? "" : "|").append(index(row)).append(",").append(index(column));
    numbered.push_back(cells);
  }
  EXPECT_EQ(browser->ReadTableIndexes(), numbered) << "the table's rows and columns as a screen reader numbers them";
  EXPECT_EQ(browser->ReadAccessibility().names,
            (std::vector<std::string>{"Peli", "Pelin näppäimet", "Näppäimet", "Näytä pääte", "Sulje", "Sulje"}));
  // Said once the reader has been through the new deal's cells.
  EXPECT_TRUE(Eventually([&] { return HasSaid(ScoreLineOf(first)); })) << Said();

  board->SendText("x");
  EXPECT_TRUE(Eventually([&] { return HasSaid(texts::Hint); })) << Said();
  board->SendText(std::to_string(LegalRow(board->Screen())));
  Shown next = Settle(*board, &first.grid);
  EXPECT_TRUE(HasSaid(texts::Waiting)) << Said();
  EXPECT_TRUE(HasSaid(ScoreLineOf(next) + ". Laatta rivillä " + std::to_string(next.row) + ", sarakkeella " +
                      std::to_string(next.column) + "."))
      << Said();
  EXPECT_EQ(browser->ReadAccessibility().live, "") << "the terminal reads its rows out too";
  const std::string said = Said();
  EXPECT_LT(std::count(said.begin(), said.end(), '\n'), 8) << "more than brief: " << said;

  std::mt19937 random(PlaySeed());
  PlayOneGame(*board, next, random, false);
  ASSERT_FALSE(HasFailure());
  const Shown end = Settle(*board, nullptr);
  EXPECT_TRUE(HasSaid(end.below[0])) << Said();
  EXPECT_TRUE(HasSaid(texts::Prompt)) << Said();
  board->SendKeys("Escape");   // the next deal, shown before its cells are tapped
  Settle(*board, &end.grid);
  board->SendKeys("Escape");
  board->SendText("123456789");
  EXPECT_TRUE(Eventually([&] { return browser->Status() == Ended; })) << browser->Status();
  EXPECT_TRUE(Eventually([&] { return browser->Texts().focused == "Pelaa uudelleen"; }));
}

// "Uusi peli" deals a new game at any time: at once before a move, and once
// a move is made only when the player says so. The tally counts each result
// the game writes, survives a reload and is cleared on the player's word.
TEST_F(Browser, NewGameAndTheTally) {
  OpenBoard(DesktopWidth, DesktopHeight, false);
  std::mt19937 random(PlaySeed());
  Shown shown = Settle(*board, nullptr);
  EXPECT_EQ(TallyCount(Tally()), 0) << Tally();
  Press("#new-game");
  EXPECT_FALSE(browser->BoxOf("#confirm").open) << "asked before a move";
  shown = Settle(*board, &shown.grid);

  for (int game = 1; game <= 2; ++game) {
    SCOPED_TRACE("game " + std::to_string(game));
    PlayOneGame(*board, shown, random, false);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(Eventually([&] { return TallyCount(Tally()) == game; })) << Tally();
    const Grid last = Settle(*board, nullptr).grid;
    board->SendKeys("Escape");   // the next deal
    shown = Settle(*board, &last);
  }
  EXPECT_EQ(TallyCount(Tally()), 2) << "a result counted twice: " << Tally();

  board->SendText(std::to_string(LegalRow(board->Screen())));
  shown = Settle(*board, &shown.grid);
  for (const char* answer : {"#confirm-no", "#confirm-yes"}) {
    SCOPED_TRACE(answer);
    Press("#new-game");
    ASSERT_TRUE(Eventually([&] { return browser->BoxOf("#confirm").open; })) << "not asked with a move made";
    EXPECT_NE(browser->Texts().text.find("Aloitetaanko uusi peli? Tämä peli jää kesken."), std::string::npos);
    Press(answer);
  }
  Shown fresh = Settle(*board, &shown.grid);
  EXPECT_EQ(fresh.computer, 0);
  EXPECT_EQ(fresh.player, 0);
  EXPECT_EQ(TallyCount(Tally()), 2) << "a game left counted";

  const std::string kept = Tally();
  browser->Reload();
  EXPECT_TRUE(Eventually([&] { return Tally() == kept; })) << Tally();
  ASSERT_TRUE(board->WaitFor(ScoreLineShown));
  Press("#clear-tally");
  ASSERT_TRUE(Eventually([&] { return browser->BoxOf("#confirm").open; }));
  Press("#confirm-yes");
  EXPECT_TRUE(Eventually([&] { return TallyCount(Tally()) == 0; })) << Tally();
  browser->Reload();
  EXPECT_TRUE(Eventually([&] { return TallyCount(Tally()) == 0; })) << Tally();
}

// On a phone either way up, in the view the page chooses, the footer's
// controls are a finger's size, and an open panel leaves the keys 1-9 and
// Esc inside the window and uncovered; the keys
// play while it is open, and its own close control, a finger's size,
// closes it.
TEST_F(Browser, PanelsOnAPhoneLeaveTheKeys) {
  constexpr Viewport Windows[] = {{844, 390}, {780, 360}, {568, 320}, {360, 780}, {320, 568}};
  for (const Viewport& window : Windows)
    for (const char* panel : {"#help", "#licences-panel"}) {
      SCOPED_TRACE(std::to_string(window.width) + " x " + std::to_string(window.height) + " " + panel);
      if (!OpenBoard(window.width, window.height, true, "")) break;
      Shown first = Settle(*browser, nullptr);
      for (const char* control : {"#view", "#new-game", "#help summary", "#licences-panel summary"}) {
        const BrowserSession::Box box = browser->BoxOf(control);
        EXPECT_GE(box.height, 44) << control << ": a finger's target";
        EXPECT_TRUE(Inside(box, window.width, window.height)) << control;
      }
      Press(std::string(panel) + " summary", true);
      ASSERT_TRUE(Eventually([&] { return browser->BoxOf(panel).open; })) << "the panel did not open";
      const std::string content = std::string(panel) + " .panel";
      ASSERT_TRUE(Eventually([&] {
        const BrowserSession::Box shown = browser->BoxOf(content);
        if (shown.height == 0) return false;
        for (int key = 1; key <= 10; ++key) {
          const BrowserSession::Box box = browser->BoxOf("#keys button:nth-child(" + std::to_string(key) + ")");
          if (!Inside(box, window.width, window.height) || Overlap(box, shown)) return false;
        }
        return true;
      })) << "the panel covers the keys or pushes them out";
      const BrowserSession::Box close = browser->BoxOf(content + " .close");
      EXPECT_GE(close.width, 44);
      EXPECT_GE(close.height, 44);
      EXPECT_TRUE(Inside(close, window.width, window.height));
      browser->TapKey(std::to_string(first.row));
      EXPECT_TRUE(browser->WaitFor([](const Capture& screen) {
        return ShowsUnderTheScores(screen, texts::MarkerRefusal);
      })) << "the key went nowhere while the panel was open";
      Press(content + " .close", true);
      EXPECT_TRUE(Eventually([&] { return !browser->BoxOf(panel).open; })) << "the close control did not close it";
    }
}

}   // namespace
