/*
 * Opens the page under test in a real browser and gives the tests their shared measurements, texts
 * and moves. Open replaces the current BrowserSession, and OpenWindow adds a BoardSession that
 * plays on the same page, so the later helpers read whichever session was opened last. One of the
 * two must have run before Press, Said, Tally or RowsShowing, since these use the browser pointer
 * unchecked. SetUp skips the test when no page is named.
 */
#include "browser_fixture.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "screen/board_screen.h"
#include "screen_reader.h"

bool Inside(const BrowserSession::Box& box, int width, int height) {
  return box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height;
}

bool Within(const BrowserSession::Box& inner, const BrowserSession::Box& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// The comparisons are strict, so boxes that merely share an edge do not overlap: with x 0 and
// width 10 beside x 10, the test 10 < 10 fails.
bool Overlap(const BrowserSession::Box& a, const BrowserSession::Box& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::uint64_t WallClock() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

std::string ScoreLineOf(const Shown& shown) {
  return "Koneen pisteet: " + std::to_string(shown.computer) + " Pelaajan pisteet: " + std::to_string(shown.player);
}

int TallyCount(const std::string& tally) {
  int wins = -1, draws = -1, losses = -1;
  // All three numbers must be read; a text that breaks off after the draws gives 2, and so -1.
  if (std::sscanf(tally.c_str(), "Voitot %d · Tasapelit %d · Häviöt %d", &wins, &draws, &losses) != 3) return -1;
  return wins + draws + losses;
}

std::string BesideThePage(const std::string& name) {
  const std::string page = PageUnderTest();
  // Keeps the slash. A page with no slash gives npos + 1, which is 0, so the name stands alone.
  return page.substr(0, page.find_last_of('/') + 1) + name;
}

void PlayAMove(BrowserSession& browser) {
  const Shown first = Settle(browser, nullptr);
  browser.SendText(std::to_string(FirstNumberRow(first.grid, first.column)));
  // Passing the first grid makes this wait for a board that differs from it, not for the one
  // already on screen.
  const Shown next = Settle(browser, &first.grid);
  EXPECT_EQ(next.grid(first.row, first.column), EmptyCell) << "no move was taken";
}

void Browser::SetUp() {
  if (PageUnderTest().empty()) GTEST_SKIP() << "LUKURUUTU_PAGE names no page: the browser's page is not tested";
}

BrowserSession& Browser::Open(int width, int height, const std::string& page, const BrowserOptions& options) {
  browser = std::make_unique<BrowserSession>(page, width, height, options);
  return *browser;
}

bool Browser::OpenWindow(int width, int height, bool phone, const std::string& view) {
  // A phone without touch is a small desktop window, whose terminal's page
  // scrolls down to its keys: no phone's terminal.
  if (phone && view == "terminal" && BrowserUnderTest() == "webkit") {
    std::printf("WebKit's phone has no touch: its terminal is a small desktop's\n");
    return false;
  }
  BrowserOptions options;
  options.phone = phone;
  options.view = view;
  Open(width, height, PageUnderTest(), options);
  // Built after Open, which has just replaced the session that the board plays through.
  board = std::make_unique<BoardSession>(*browser, phone);
  if (browser->sizeAsAsked) return true;
  std::printf("%s cannot make a window of %d x %d\n", BrowserUnderTest().c_str(), width, height);
  return false;
}

void Browser::PlayAWholeGame(ScreenSession& screen) {
  const unsigned seed = PlaySeed();
  SCOPED_TRACE("LUKURUUTU_PLAY_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  PlayToTheResultThenQuit(screen, random);
  // A game that failed part way would never show the closing line, so stop before waiting for it.
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(Eventually([&] { return browser->Status() == Ended; })) << browser->Status();
  EXPECT_EQ(browser->Console(), std::vector<std::string>{});
}

int Browser::RowsShowing(const std::string& text) {
  std::vector<std::string> screen = browser->Screen();
  int count = 0;
  for (std::size_t row = ScoreLine; row < screen.size(); ++row) count += screen[row] == text;
  return count;
}

void Browser::Press(const std::string& selector, bool phone) {
  const BrowserSession::Box box = browser->BoxOf(selector);
  if (phone)
    browser->Tap(box.x + box.width / 2, box.y + box.height / 2);
  else
    browser->Click(box.x + box.width / 2, box.y + box.height / 2);
}

std::string Browser::Said() {
  const std::vector<std::string> lines = browser->ReadBoard().said;
  std::string said;
  for (std::size_t line = 0; line < lines.size(); ++line) said += (line == 0 ? "" : "\n") + lines[line];
  return said;
}

std::string Browser::Tally() { return browser->ReadBoard().tally; }
