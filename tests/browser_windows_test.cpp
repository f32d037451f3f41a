// The page in every window, zoomed or not, as its player sees it: the view
// it opens with, its reflow at the browser's zoom, what a screen reader is
// given in either view, the keys that say the board, a finger's targets
// and swipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "browser_fixture.h"
#include "browser_session.h"
#include "game/game_state.h"
#include "game_player.h"
#include "screen/board_screen.h"
#include "texts.h"

namespace {

// A box less the pixel at each edge that the rounding of its place and its
// size may give to its neighbour.
BrowserSession::Box Inner(BrowserSession::Box box) {
  return {box.x + 1, box.y + 1, std::max(0, box.width - 2), std::max(0, box.height - 2), box.open};
}
// Where a box stands, for a message: "x,y width x height".
std::string Where(const BrowserSession::Box& box) {
  return std::to_string(box.x) + "," + std::to_string(box.y) + " " + std::to_string(box.width) + " x " +
         std::to_string(box.height);
}

class Windows : public Browser {
 protected:
  // The window of width x height, a phone's if phone, at the browser's zoom,
  // in the view named ("" for the page's own choice); false, said, where
  // the browser cannot make it.
  bool OpenZoomed(int width, int height, bool phone, double zoom, const std::string& view) {
    if (zoom != 1 && BrowserUnderTest() == "webkit") {
      std::printf("WebKit's driver has no zoom of its own to set\n");
      return false;
    }
    if (!OpenWindow(width, height, phone, view)) return false;
    if (zoom != 1) {
      browser->Zoom(zoom);
      const int across = static_cast<int>(std::lround(width / zoom));
      EXPECT_TRUE(Eventually([&] { return browser->ReadWindow().width == across; }));
    }
    return true;
  }

  std::string View() { return browser->ReadWindow().view; }

  // The size of the view's text, in CSS pixels: the terminal's font, or
  // the board's numbers.
  double FontOfTheView() { return browser->ReadWindow().font; }

  // Once the layout has settled after a zoom or a resize: the view's screen
  // shows the score line.
  void AwaitTheView() {
    ScreenSession& screen = View() == "board" ? static_cast<ScreenSession&>(*board) : *browser;
    ASSERT_TRUE(screen.WaitFor(ScoreLineShown));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
};

// The board is the view wherever the terminal's text would come out under
// 16 px: a phone either way up, an upright tablet, a narrow or a zoomed
// desktop window. Elsewhere the terminal, at 16 px or more, whose room an
// open panel takes without changing the view. A view the player has chosen
// stays theirs, on this window and on the next visit.
TEST_F(Windows, BoardIsTheViewWhereTheTerminalWouldBeSmall) {
  const struct {
    int width, height;
    bool phone;
    double zoom;
    const char* view;
  } windows[] = {{844, 390, true, 1, "board"},      {780, 360, true, 1, "board"},
                 {390, 844, true, 1, "board"},      {800, 1280, true, 1, "board"},
                 {1280, 800, false, 2, "board"},    {1280, 800, false, 4, "board"},
                 {700, 700, false, 1, "board"},     {1280, 720, false, 1, "terminal"},
                 {1280, 800, false, 1, "terminal"}, {1920, 1080, false, 1, "terminal"}};
  for (const auto& window : windows) {
    SCOPED_TRACE(std::to_string(window.width) + " x " + std::to_string(window.height) + " at " +
                 std::to_string(window.zoom) + " x");
    if (!OpenZoomed(window.width, window.height, window.phone, window.zoom, "")) continue;
    ASSERT_TRUE(Eventually([&] { return View() == window.view; })) << View();
    AwaitTheView();
    if (std::string(window.view) == "terminal") {
      EXPECT_GE(FontOfTheView(), 16.0);
    }
  }
  // A panel open takes room from the terminal, not the window's view.
  if (OpenZoomed(1280, 800, false, 1, "")) {
    ASSERT_TRUE(Eventually([&] { return View() == "terminal"; }));
    Press("#help summary");
    ASSERT_TRUE(Eventually([&] { return browser->BoxOf("#help").open; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(View(), "terminal") << "the help's panel changed the view";
  }
  // Chosen on a phone on its side, the terminal stays, turned and reloaded.
  if (!OpenZoomed(844, 390, true, 1, "")) return;
  ASSERT_TRUE(Eventually([&] { return View() == "board"; }));
  Press("#view", true);
  ASSERT_TRUE(Eventually([&] { return View() == "terminal"; }));
  browser->Resize(390, 844);
  browser->Reload();
  EXPECT_TRUE(Eventually([&] { return View() == "terminal"; })) << "the choice was not kept";
}

// Zoomed to 200 % and 400 % on a desktop, and to 200 % on a phone, the
// game is whole in either view with vertical scrolling at most: nothing
// across to scroll, the numbers in their cells, the screen, the score line,
// the messages, the keys and the footer each in a place of its own; and
// the text larger than it was at 100 %.
TEST_F(Windows, ZoomedPageReflows) {
  const struct {
    int width, height;
    bool phone;
    double zoom;
  } windows[] = {{1280, 800, false, 2}, {1280, 800, false, 4}, {390, 844, true, 2}};
  for (const auto& window : windows)
    for (const char* view : {"board", "terminal"}) {
      SCOPED_TRACE(std::to_string(window.width) + " x " + std::to_string(window.height) + " at " +
                   std::to_string(window.zoom) + " x, " + view);
      if (!OpenZoomed(window.width, window.height, window.phone, 1, view)) break;
      AwaitTheView();
      const double unzoomed = FontOfTheView();
      if (!OpenZoomed(window.width, window.height, window.phone, window.zoom, view)) break;
      AwaitTheView();
      // A phone's terminal keeps its 82 columns and its keys in the window, as
      // at 100 %: its text cannot grow there.
      if (!window.phone || std::string(view) == "board") {
        EXPECT_GT(window.zoom * FontOfTheView(), unzoomed)
            << "the text, at " << FontOfTheView() << " px against " << unzoomed << " px at 100 %";
      }
      const BrowserSession::WindowFit fit = browser->ReadWindow();
      EXPECT_FALSE(fit.scrollsAcross) << "the page scrolls across";
      std::vector<std::string> parts = {"#keys", "footer"};
      if (std::string(view) == "board") {
        for (const char* part : {"#grid", "#scores", "#messages", "#moves"}) parts.push_back(part);
        EXPECT_FALSE(fit.boardScrolls) << "the board scrolls in its place";
        EXPECT_EQ(fit.numbersOut, 0) << "numbers out of their cells";
      } else {
        parts.push_back(".xterm-screen");
        const BrowserSession::Box screen = browser->BoxOf(".xterm-screen");
        EXPECT_LE(screen.x + screen.width, fit.width) << "the screen runs off";
      }
      for (std::size_t a = 0; a < parts.size(); ++a)
        for (std::size_t b = a + 1; b < parts.size(); ++b)
          EXPECT_FALSE(Overlap(Inner(browser->BoxOf(parts[a])), browser->BoxOf(parts[b])))
              << parts[a] << " " << Where(browser->BoxOf(parts[a])) << " and " << parts[b] << " "
              << Where(browser->BoxOf(parts[b]));
    }
}

// In either view a screen reader is given the board, its table and its
// announcements, and never the terminal's own reading of its rows: the
// terminal is hidden from it, not only from sight.
TEST_F(Windows, ScreenReaderIsGivenTheBoardInEveryView) {
  for (const char* view : {"terminal", "board"}) {
    SCOPED_TRACE(view);
    OpenBoard(DesktopWidth, DesktopHeight, false, view);
    ScreenSession& screen = std::string(view) == "board" ? static_cast<ScreenSession&>(*board) : *browser;
    Shown first = Settle(screen, nullptr);
    const BrowserSession::WindowFit fit = browser->ReadWindow();
    EXPECT_FALSE(fit.terminalReads) << "the terminal reads its rows to a screen reader";
    EXPECT_FALSE(fit.boardUnreachable) << "the board is hidden from a screen reader";
    if (BrowserUnderTest() == "chromium") {
      const BrowserSession::Table table = browser->ReadTable();
      EXPECT_EQ(table.name, "Ruudukko, laatta rivillä " + std::to_string(first.row) + ", sarakkeella " +
                                std::to_string(first.column));
      EXPECT_EQ(table.rows.size(), 10u);
      const std::vector<std::string> names = browser->AccessibleNames();
      const std::string terminalRow = browser->Screen()[RowLine(1) - 1];
      for (const std::string& name : names) {
        EXPECT_EQ(name.find(texts::Instruction1), std::string::npos) << "the terminal's text: " << name;
        EXPECT_EQ(name.find(terminalRow), std::string::npos) << "the terminal's row: " << name;
      }
      EXPECT_EQ(std::count(names.begin(), names.end(), "paragraph:" + ScoreLineOf(first)) +
                    std::count(names.begin(), names.end(), "StaticText:" + ScoreLineOf(first)),
                1)
          << "the score line, for a screen reader once";
    }
    EXPECT_TRUE(Eventually([&] { return HasSaid(ScoreLineOf(first)); })) << Said();
    screen.SendText("x");
    EXPECT_TRUE(Eventually([&] { return HasSaid(texts::Hint); })) << "the hint was not announced: " << Said();
  }
}

// Keys of the page's, never the game's, say the board into the live region
// once, in either view: Alt+R the whole position row by row, Alt+S the
// marker's column (the rows that can be taken and their numbers), Alt+P the
// scores and whose turn it is. "Ohje" tells them.
TEST_F(Windows, KeysSayTheBoard) {
  for (const char* view : {"terminal", "board"}) {
    SCOPED_TRACE(view);
    OpenBoard(DesktopWidth, DesktopHeight, false, view);
    ScreenSession& screen = std::string(view) == "board" ? static_cast<ScreenSession&>(*board) : *browser;
    Shown first = Settle(screen, nullptr);
    const std::vector<std::string> before = browser->Screen();
    auto word = [&](int row, int column) {
      const CellValue value = first.grid(row, column);
      return value == MarkerCell  ? std::string("laatta")
             : value == EmptyCell ? std::string("tyhjä")
                                  : std::to_string(value);
    };
    std::string rows;
    for (int row = 1; row <= BoardSize; ++row) {
      rows += (row > 1 ? " Rivi " : "Rivi ") + std::to_string(row) + ":";
      for (int column = 1; column <= BoardSize; ++column) rows += (column > 1 ? ", " : " ") + word(row, column);
      rows += ".";
    }
    std::string column = "Laatan sarake " + std::to_string(first.column) + ":";
    bool any = false;
    for (int row = 1; row <= BoardSize; ++row)
      if (IsNumber(first.grid(row, first.column))) {
        column += (any ? ", rivi " : " rivi ") + std::to_string(row) + ": " + word(row, first.column);
        any = true;
      }
    column += any ? "." : " ei otettavaa.";
    const std::string scores = ScoreLineOf(first) + ". Sinun vuorosi.";
    for (const auto& [keys, said] :
         {std::pair{"Alt+r", rows}, std::pair{"Alt+s", column}, std::pair{"Alt+p", scores}}) {
      SCOPED_TRACE(keys);
      browser->SendKeys(keys);
      EXPECT_TRUE(Eventually([&] { return HasSaid(said); })) << "not said: " << said << "\nbut: " << Said();
      const std::string all = Said();
      EXPECT_EQ(all.find(said), all.rfind(said)) << "said more than once: " << all;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(browser->Screen(), before) << "the game saw the keys";
    EXPECT_EQ(browser->Status(), "") << "the game saw an Escape";
    const std::string help = browser->ReadWindow().help;
    for (const char* key : {"Alt+R", "Alt+S", "Alt+P"}) EXPECT_NE(help.find(key), std::string::npos) << key;
    screen.SendText(std::to_string(first.row));   // the game still takes its keys
    EXPECT_TRUE(screen.WaitFor([](const Capture& shown) { return ShowsUnderTheScores(shown, texts::MarkerRefusal); }));
  }
}

// On an upright phone the board's cells are as tall as its room allows: a
// finger's 44 px where the board has the room, never under 24 px; with
// "Ohje" open the score line and the messages stay whole in the board's
// place, beside the panel.
TEST_F(Windows, UprightPhoneHasTallCellsAndRoomForTheScores) {
  const struct {
    int width, height, tallest;
  } phones[] = {{390, 844, 44}, {412, 915, 44}, {360, 780, 44}, {320, 568, 24}};
  for (const auto& phone : phones) {
    SCOPED_TRACE(std::to_string(phone.width) + " x " + std::to_string(phone.height));
    if (!OpenZoomed(phone.width, phone.height, true, 1, "")) continue;
    ASSERT_TRUE(board->WaitFor(ScoreLineShown));
    EXPECT_EQ(View(), "board");
    const int low = browser->ReadWindow().lowestCell;
    EXPECT_GE(low, phone.tallest) << "px, the lowest cell";
    Press("#help summary", true);
    ASSERT_TRUE(Eventually([&] { return browser->BoxOf("#help").open; }));
    EXPECT_TRUE(Eventually([&] {
      const BrowserSession::Box room = browser->BoxOf("#board"), panel = browser->BoxOf("#help .panel");
      for (const char* part : {"#scores", "#messages"}) {
        const BrowserSession::Box box = browser->BoxOf(part);
        if (!Within(box, room) || Overlap(box, panel) || !Inside(box, phone.width, phone.height)) return false;
      }
      for (const char* part : {"#keys", "#help .close"})
        if (!Inside(browser->BoxOf(part), phone.width, phone.height)) return false;
      return browser->ReadWindow().boardScrollTop == 0;
    })) << "the score line, the messages, the keys or the panel's close control cut, with the help open";
  }
}

// A finger swiped across the page either way, on the board or the
// terminal, the keys or the footer, never takes the browser back to the page
// before it, nor forward again.
TEST_F(Windows, ASwipeNeverGoesBack) {
  if (BrowserUnderTest() == "webkit") GTEST_SKIP() << "WebKit's driver has no touch";
  for (const char* view : {"board", "terminal"}) {
    SCOPED_TRACE(view);
    BrowserOptions options;
    options.phone = true;
    options.view = view;
    options.fromAnotherPage = true;
    Open(390, 844, PageUnderTest(), options);
    ASSERT_TRUE(browser->WaitFor(ScoreLineShown));
    EXPECT_EQ(browser->ReadWindow().overscroll, (std::vector<std::string>{"none", "none"}))
        << "the html element's and the body's overscroll across";
    const std::string screen = std::string(view) == "board" ? "#grid" : ".xterm-screen";
    for (const std::string& part : {screen, std::string("#keys"), std::string("footer")}) {
      SCOPED_TRACE(part);
      const BrowserSession::Box box = browser->BoxOf(part);
      const int y = box.y + box.height / 2;
      for (const auto& [from, to] : {std::pair{20, 340}, std::pair{370, 50}}) {
        browser->Swipe(from, y, to, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ASSERT_EQ(browser->ReadWindow().protocol, "file:")
            << "the swipe from " << from << " to " << to << " left the page";
      }
    }
  }
}
}   // namespace
