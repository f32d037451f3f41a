// The page's words when the game cannot start or stops: a browser without
// WebAssembly or JavaScript, exhausted memory, a fault of the game's, and
// the page's own heap used up; the pages that fail so are web builds of
// their own, beside the page under test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser_fixture.h"
#include "browser_session.h"
#include "game/game_state.h"
#include "game_fixture.h"
#include "game_player.h"
#include "screen/board_screen.h"
#include "screen_reader.h"
#include "texts.h"

namespace {

// A browser that cannot run WebAssembly (a locked-down one, here V8 without
// its compilers) gets the page's own word that it could not start the game,
// not an error of the game's; with JavaScript off the page says only that it
// needs it.
TEST_F(Browser, WithoutWebAssemblyThePageSaysItCannotStart) {
  if (BrowserUnderTest() == "webkit") GTEST_SKIP() << "WebKit's driver starts no browser locked down";
  BrowserOptions locked;
  locked.webAssembly = false;
  Open(DesktopWidth, DesktopHeight, PageUnderTest(), locked);
  EXPECT_TRUE(Eventually([&] { return browser->Status() == CannotStart; })) << browser->Status();
  EXPECT_EQ(browser->Texts().title, "Lukuruutu");
}

TEST_F(Browser, WithoutJavaScriptThePageSaysItNeedsIt) {
  if (BrowserUnderTest() == "webkit") GTEST_SKIP() << "WebKit's driver starts no browser locked down";
  BrowserOptions noScript;
  noScript.javaScript = false;
  Open(DesktopWidth, DesktopHeight, PageUnderTest(), noScript);
  const std::string text = browser->Texts().text;
  EXPECT_NE(text.find("Lukuruutu tarvitsee JavaScriptin."), std::string::npos) << text;
  EXPECT_EQ(text.find("Peli latautuu."), std::string::npos) << text;
}

// With no memory for the search's records, the first reply is the report, in
// the terminal under the waiting message, and the page says why it stopped.
TEST_F(Browser, ExhaustedMemoryIsReportedInThePage) {
  // Room for the whole report, the Debug page's deeper stack included.
  Open(DesktopWidth, ReportHeight, BesideThePage("lukuruutu-no-memory.html"));
  Shown first = Settle(*browser, nullptr);
  for (int row = 1; row <= BoardSize; ++row)
    if (IsNumber(first.grid(row, first.column))) {
      browser->SendText(std::to_string(row));
      break;
    }
  EXPECT_TRUE(Eventually([&] { return browser->Status() == OutOfMemory; })) << browser->Status();
  std::vector<std::string> screen = browser->Screen();
  ASSERT_GT(screen.size(), ScoreLine + 3u);
  EXPECT_EQ(screen[ScoreLine], texts::Waiting);
  // The report's lines, up to its empty one, as the terminal shows them.
  std::string report;
  for (std::size_t row = ScoreLine + 1; row < screen.size(); ++row) {
    report += screen[row] + "\n";
    if (screen[row].empty()) break;
  }
  EXPECT_TRUE(IsOutOfMemoryReport(report, true)) << report;
  // Said where the player looks, as any end is, with the way to a new game.
  EXPECT_NE(browser->Texts().text.find("Peli pysähtyi, koska muisti loppui."), std::string::npos);
  EXPECT_TRUE(Eventually([&] { return browser->Texts().focused == "Pelaa uudelleen"; })) << browser->Texts().focused;
}

// A fault of the game's (its first search traps) ends the game as exhausted
// memory does: the last screen kept, the page's line and its end panel
// saying so, and the way to a new game with the focus.
TEST_F(Browser, FaultOfTheGameIsReportedInThePage) {
  Open(DesktopWidth, TallHeight, BesideThePage("lukuruutu-fault.html"));
  Settle(*browser, nullptr);
  browser->SendText(std::to_string(LegalRow(browser->Screen())));
  EXPECT_TRUE(Eventually([&] { return browser->Status() == Fault; })) << browser->Status();
  std::vector<std::string> screen = browser->Screen();
  ASSERT_GT(screen.size(), ScoreLine);
  EXPECT_EQ(screen[ScoreLine], texts::Waiting);
  EXPECT_NE(browser->Texts().text.find("Peli pysähtyi virheeseen."), std::string::npos);
  EXPECT_TRUE(Eventually([&] { return browser->Texts().focused == "Pelaa uudelleen"; })) << browser->Texts().focused;
}

// The page's heap itself used up (a fixed 16 MiB): the warm-up's search, the
// first to ask for records, finds malloc empty-handed and reports it, before
// the first screen, rather than the runtime aborting.
TEST_F(Browser, FullHeapIsReportedInThePage) {
  Open(DesktopWidth, 1000, BesideThePage("lukuruutu-full-heap.html"));
  EXPECT_TRUE(Eventually([&] { return browser->Status() == OutOfMemory; })) << browser->Status();
  std::string report;
  for (const std::string& row : browser->Screen()) {
    report += row + "\n";
    if (row.empty()) break;
  }
  EXPECT_TRUE(IsOutOfMemoryReport(report, true)) << report;
}

}   // namespace
