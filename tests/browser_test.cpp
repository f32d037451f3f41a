// The browser's page as a person plays it: the page opened from disk in
// Chromium, Firefox or WebKit (LUKURUUTU_BROWSER), keys typed and keys
// tapped, the terminal's rows read from the page. The
// same screens as in a terminal, the same deal from the wall clock, every
// computer reply checked against the yardstick; the page's own line at the
// end, and nothing asked of the network. LUKURUUTU_PAGE names the page; the
// tests skip without it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "browser_session.h"
#include "game/game_state.h"
#include "game_fixture.h"
#include "game_player.h"
#include "screen/board_screen.h"
#include "screen_reader.h"
#include "texts.h"
#include "yardstick.h"

namespace {

// The page's own line once the game has ended.
// The page's line at the end says what happened; "Pelaa uudelleen" beside
// it is the way to a new game.
constexpr char Ended[] = "Peli on päättynyt.";
constexpr char OutOfMemory[] = "Peli pysähtyi, koska muisti loppui.";
constexpr char Fault[] = "Peli pysähtyi virheeseen.";
constexpr char CannotStart[] = "Selain ei pystynyt käynnistämään peliä.";

// A desktop window; a tall one leaves the terminal rows to spare under the
// game's 27, for messages that stack up.
constexpr int DesktopWidth = 1280;
constexpr int DesktopHeight = 720;
constexpr int TallHeight = 1400;
constexpr int ReportHeight = 2000;   // the out-of-memory report under the screen, at its longest

// The phones the page is tried on: a common Android phone held upright, and
// a wide one turned on its side.
struct Viewport {
  int width, height;
};
constexpr Viewport Phones[] = {{360, 780}, {844, 390}};

// Whether box lies wholly inside a window of width x height.
bool Inside(const BrowserSession::Box& box, int width, int height) {
  return box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height;
}

// Whether inner lies wholly inside outer.
bool Within(const BrowserSession::Box& inner, const BrowserSession::Box& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

bool Overlap(const BrowserSession::Box& a, const BrowserSession::Box& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::uint64_t WallClock() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

class Browser : public GameStateTest {
 protected:
  void SetUp() override {
    if (PageUnderTest().empty()) GTEST_SKIP() << "LUKURUUTU_PAGE names no page: the browser's page is not tested";
  }

  BrowserSession& Open(int width = DesktopWidth, int height = DesktopHeight, const std::string& page = PageUnderTest(),
                       const BrowserOptions& options = {}) {
    browser = std::make_unique<BrowserSession>(page, width, height, options);
    return *browser;
  }

  // Opens the page in a window of width x height, a phone's if phone, in
  // the view named ("" for the one the page chooses), with the board
  // played by its own session; false, said, when the browser cannot make a
  // window that small (WebKit's).
  bool OpenWindow(int width, int height, bool phone, const std::string& view = "terminal") {
    BrowserOptions options;
    options.phone = phone;
    options.view = view;
    Open(width, height, PageUnderTest(), options);
    board = std::make_unique<BoardSession>(*browser, phone);
    if (browser->sizeAsAsked) return true;
    std::printf("%s cannot make a window of %d x %d\n", BrowserUnderTest().c_str(), width, height);
    return false;
  }
  bool OpenBoard(int width, int height, bool phone, const std::string& view = "board") {
    return OpenWindow(width, height, phone, view);
  }

  // A whole game on screen, to its result and on to the next deal, and the
  // end, with nothing in the browser's console.
  void PlayAWholeGame(ScreenSession& screen) {
    const unsigned seed = PlaySeed();
    SCOPED_TRACE("LUKURUUTU_PLAY_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    PlayToTheResultThenQuit(screen, random);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(Eventually([&] { return browser->Status() == Ended; })) << browser->Status();
    EXPECT_EQ(browser->Console(), std::vector<std::string>{});
  }

  // The rows under the score line that show text.
  int RowsShowing(const std::string& text) {
    std::vector<std::string> screen = browser->Screen();
    int count = 0;
    for (std::size_t row = ScoreLine; row < screen.size(); ++row) count += screen[row] == text;
    return count;
  }

  // A click (a tap, on a phone) in the middle of what selector selects.
  void Press(const std::string& selector, bool phone = false) {
    const BrowserSession::Box box = browser->BoxOf(selector);
    if (phone)
      browser->Tap(box.x + box.width / 2, box.y + box.height / 2);
    else
      browser->Click(box.x + box.width / 2, box.y + box.height / 2);
  }

  // What the board's view has announced to a screen reader, a line each.
  std::string Said() {
    return browser->Evaluate("[...document.querySelectorAll('#said p')].map((line) => line.textContent).join('\\n')");
  }
  bool HasSaid(const std::string& text) { return Said().find(text) != std::string::npos; }

  std::string Tally() { return browser->Evaluate("document.getElementById('tally-text').textContent"); }

  std::unique_ptr<BrowserSession> browser;
  std::unique_ptr<BoardSession> board;
};

// The score line as the game writes it.
std::string ScoreLineOf(const Shown& shown) {
  return "Koneen pisteet: " + std::to_string(shown.computer) + " Pelaajan pisteet: " + std::to_string(shown.player);
}

// How many results a tally's text counts: "Voitot 1 · Tasapelit 0 · Häviöt 2".
int TallyCount(const std::string& tally) {
  int wins = -1, draws = -1, losses = -1;
  if (std::sscanf(tally.c_str(), "Voitot %d · Tasapelit %d · Häviöt %d", &wins, &draws, &losses) != 3) return -1;
  return wins + draws + losses;
}

// The pictures of the README and of docs/browser.md, remade into the folder
// that LUKURUUTU_SCREENSHOTS names (docs/ for theirs): the page's first
// screen in a desktop window, on a big monitor and on a phone held either
// way. Without it, skipped.
TEST_F(Browser, Screenshots) {
  const char* folder = std::getenv("LUKURUUTU_SCREENSHOTS");
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "LUKURUUTU_SCREENSHOTS names no folder";
  struct Picture {
    const char* name;
    int width, height;
    bool phone;
    const char* view;
  };
  for (const Picture& picture :
       {Picture{"browser", 1280, 720, false, "terminal"}, Picture{"big-screen", 1920, 1080, false, "terminal"},
        Picture{"phone-portrait", 360, 780, true, "terminal"}, Picture{"phone-landscape", 844, 390, true, "terminal"},
        Picture{"board-phone", 390, 844, true, "board"}, Picture{"board-phone-landscape", 844, 390, true, "board"}}) {
    if (!OpenBoard(picture.width, picture.height, picture.phone, picture.view)) continue;
    ScreenSession& screen = std::string(picture.view) == "board" ? static_cast<ScreenSession&>(*board) : *browser;
    Settle(screen, nullptr);
    browser->Screenshot(std::string(folder) + "/" + picture.name + ".png");
  }
}

// The first screen, line by line as in a terminal, on a terminal of at least
// 82 x 27 cells, dealt from the wall clock's count during the load.
TEST_F(Browser, FirstScreenIsTheDealOfTheWallClock) {
  Open();
  std::optional<Capture> shown = browser->WaitFor(ScoreLineShown);
  const std::uint64_t after = WallClock();
  ASSERT_TRUE(shown);
  ASSERT_GE(shown->rows.size(), 27u);
  CheckFirstScreen(*shown);   // line 2's 81 characters on one row: the terminal is wider

  Grid grid{};
  ASSERT_TRUE(ReadGrid(shown->rows, grid));
  EXPECT_TRUE(DealtByATickIn(grid, browser->loadStarted, after))
      << "no wall clock count from " << browser->loadStarted << " to " << after << " deals this grid";
}

// One file, small (as a user gets it, from a Release build), that loads
// nothing: not even while a game is played.
TEST_F(Browser, PageIsOneFileThatAsksForNothing) {
  struct stat page {};
  ASSERT_EQ(stat(PageUnderTest().c_str(), &page), 0);
  if (!PageIsDebugBuild()) {
    EXPECT_LE(page.st_size, 1024 * 1024);
  }
  Open();
  Shown first = Settle(*browser, nullptr);
  std::mt19937 random(1);
  PlayOneGame(*browser, first, random, false);
  EXPECT_EQ(browser->Refused(), std::vector<std::string>{});
}

// The page's content policy itself keeps it off the network: a fetch, an
// image and a script from elsewhere are each refused by it, whatever the
// browser would let through.
TEST_F(Browser, ContentPolicyRefusesEveryConnection) {
  Open();
  const std::vector<std::string> refused = browser->TryTheNetwork();
  for (const std::string directive : {"connect-src", "img-src", "script-src"}) {
    EXPECT_TRUE(std::any_of(refused.begin(), refused.end(),
                            [&](const std::string& named) { return named.rfind(directive, 0) == 0; }))
        << "the content policy let a request through that " << directive << " should refuse";
  }
}

// The keys as in a terminal: the marker's own row refused; x, ä, Ctrl+C (with
// text selected, too: it is never a copy) and Ctrl+\ (which ends the game in
// a terminal) one hint each; an arrow and F5 (which the browser would take for a reload)
// two each, as 0 and a second code.
TEST_F(Browser, KeysGiveTheCodesOfATerminal) {
  Open(DesktopWidth, TallHeight);   // room for the hints below the scores
  Shown first = Settle(*browser, nullptr);
  browser->SendText(std::to_string(first.row));
  EXPECT_TRUE(
      browser->WaitFor([](const Capture& screen) { return ShowsUnderTheScores(screen, texts::MarkerRefusal); }));
  const struct {
    const char* key;
    bool text;
    int hints;   // in all, once its hints are shown
  } keys[] = {{"x", true, 1},    {"Up", false, 3}, {"ä", true, 4},
              {"C-c", false, 5}, {"F5", false, 7}, {"C-\\", false, 8}};
  for (const auto& key : keys) {
    if (key.key == std::string("C-c")) browser->Drag(20, 20, 400, 60);   // the instructions selected
    if (key.text)
      browser->SendText(key.key);
    else
      browser->SendKeys(key.key);
    EXPECT_TRUE(Eventually([&] { return RowsShowing(texts::Hint) >= key.hints; })) << key.key;
    EXPECT_EQ(RowsShowing(texts::Hint), key.hints) << key.key;
  }
  Grid grid{};
  ASSERT_TRUE(ReadGrid(browser->Screen(), grid));
  EXPECT_EQ(grid, first.grid);   // no reload, no new deal
}

// Text that arrives with no key event (dictation, an input method, a touch
// keyboard's suggestion) reaches the game as typed: a legal row's digit is a
// move, an "ä" a hint.
TEST_F(Browser, InsertedTextReachesTheGame) {
  if (BrowserUnderTest() != "chromium") GTEST_SKIP() << "inserted text is Chromium's Input.insertText";
  for (const char* view : {"terminal", "board"}) {
    SCOPED_TRACE(view);
    OpenBoard(DesktopWidth, TallHeight, false, view);
    Shown first = Settle(*browser, nullptr);
    browser->Insert("ä");
    EXPECT_TRUE(Eventually([&] { return RowsShowing(texts::Hint) >= 1; })) << "the inserted ä went nowhere";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(RowsShowing(texts::Hint), 1) << "the inserted ä reached the game twice";
    browser->Insert(std::to_string(FirstNumberRow(first.grid, first.column)));
    Shown next = Settle(*browser, &first.grid);
    EXPECT_EQ(next.grid(first.row, first.column), EmptyCell) << "the inserted digit made no move";
  }
}

// Tab and Shift+Tab are the page's, as on any page: they move the focus from
// the game to the page's controls and back, and the game never sees them.
TEST_F(Browser, TabLeavesTheGameAndComesBack) {
  if (BrowserUnderTest() == "webkit") GTEST_SKIP() << "WebDriver classic's focus is not the page's own";
  Open(DesktopWidth, TallHeight);
  Settle(*browser, nullptr);
  for (const char* control : {"Ruudukko", "Uusi peli", "Ohje"}) {
    browser->SendKeys("Tab");
    EXPECT_TRUE(Eventually([&] { return browser->Texts().focused == control; })) << browser->Texts().focused;
  }
  for (int back = 0; back < 3; ++back) browser->SendKeys("BTab");
  browser->SendText("x");
  EXPECT_TRUE(Eventually([&] { return RowsShowing(texts::Hint) == 1; })) << "the keys did not come back to the game";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(RowsShowing(texts::Hint), 1) << "the game saw a Tab";
}

// A paste reaches the game as one message, longer than the game takes in
// one read: every key of it is read, the last one too.
TEST_F(Browser, EveryKeyOfALongPasteIsRead) {
  Open(DesktopWidth, 1000);
  Shown first = Settle(*browser, nullptr);
  const int row = FirstNumberRow(first.grid, first.column);
  browser->Paste(std::string(150, 'x') + std::to_string(row));
  Shown next = Settle(*browser, &first.grid);
  EXPECT_EQ(next.grid(first.row, first.column), EmptyCell);   // the player's move, then the reply
  EXPECT_EQ(next.player, first.grid(row, first.column));
}

// A paste of a megabyte (a million keys, each a hint to draw) keeps the page
// responsive and its memory bounded while the game works through it, and
// the game then takes a move as ever. The bounds are what a person would
// notice, not what a quiet machine gives: a stall of a quarter of a second,
// and a paste not through within 45 s (Debug pages on a busy machine take a
// fraction of that; a page that sends the game's output a write at a time
// takes longer, and stalls Firefox's timers past the quarter second).
TEST_F(Browser, AMegabytePasteKeepsThePageResponsive) {
  Open(DesktopWidth, 1000);
  Shown first = Settle(*browser, nullptr);
  const int row = LegalRow(browser->Screen());
  browser->WatchLag();
  const auto start = std::chrono::steady_clock::now();
  browser->Paste(std::string(1 << 20, 'x'));
  browser->SendText(std::to_string(row));
  EXPECT_TRUE(browser->WaitFor(
      [&](const Capture& screen) {
        Grid grid{};
        return ReadGrid(screen.rows, grid) && grid(first.row, first.column) == EmptyCell;
      },
      std::chrono::seconds(45)))
      << "the move after the paste was not taken within 45 s";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  const std::string lag = browser->Lag();
  // Only Chromium tells the heap's size; elsewhere it is said unmeasured.
  const long long heap = JsonNumber(lag, "heap");
  const std::string heapSaid = heap > 0 ? "its heap at most " + std::to_string(heap >> 20) + " MB"
                                        : "its heap unmeasured in " + BrowserUnderTest();
  std::printf("a megabyte's paste: through in %lld ms; the page's timers at most %lld ms late, %s\n",
              static_cast<long long>(took.count()), JsonNumber(lag, "lag"), heapSaid.c_str());
  EXPECT_LE(JsonNumber(lag, "lag"), 250);
  if (BrowserUnderTest() == "chromium") {
    EXPECT_GT(heap, 0) << "Chromium's heap went unmeasured";
  }
  EXPECT_LE(heap, 200ll << 20);
}

// The mouse wheel or a touchpad's scroll over the game sends nothing: the
// terminal has nothing to scroll, and would type arrow keys instead. A key
// after it is the first to give a hint.
TEST_F(Browser, WheelOverTheGameSendsNoKeys) {
  Open(DesktopWidth, 1000);
  Settle(*browser, nullptr);
  browser->Wheel(100, 10);
  browser->Wheel(-100, 10);
  browser->Wheel(4, 30);   // a touchpad's small steps
  browser->SendText("x");
  ASSERT_TRUE(Eventually([&] { return RowsShowing(texts::Hint) >= 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(RowsShowing(texts::Hint), 1);
}

// While the computer thinks the page goes on drawing: the waiting message is
// on the screen early in the search. Its delay is the page's own drawing, a
// frame or a few however busy the machine, while the search takes hundreds
// of milliseconds on it: half the time to the reply tells the two apart on a
// slow machine as on a fast one.
TEST_F(Browser, WaitingMessageShowsWhileTheComputerThinks) {
  Open();
  Shown first = Settle(*browser, nullptr);
  const int row = FirstNumberRow(first.grid, first.column);
  std::string timing = browser->Watch(std::to_string(row), texts::Waiting);
  const long long waiting = JsonNumber(timing, "shown"), reply = JsonNumber(timing, "gone");
  std::printf("first move in the page: the waiting message after %lld ms, the reply after %lld ms\n", waiting, reply);
  ASSERT_GE(waiting, 0) << "never on the screen";
  ASSERT_GE(reply, waiting);
  EXPECT_LE(waiting, reply / 2);
}

// The search is warmed up while the page loads, so that the first reply of a
// visit comes as quickly as the first reply of the next game, in the same
// page, by when the engine has long compiled the search at its best; without
// the warm-up the first takes two to three times as long. Each is the
// deepest search of its game, the same count of positions on every deal.
TEST_F(Browser, FirstReplyOfAVisitIsAsQuickAsTheNextGames) {
  // The players' page is the Release one. The Debug page's first search of
  // a whole board takes up to five times the next game's, warmed up as the
  // Release page is and however long the page has been open before the key:
  // always in Firefox, now and then in Chromium.
  if (PageIsDebugBuild()) GTEST_SKIP() << "the Debug page's first search is not the players'";
  Open(DesktopWidth, TallHeight);
  Shown first = Settle(*browser, nullptr);
  const long long firstReply =
      JsonNumber(browser->Watch(std::to_string(LegalRow(browser->Screen())), texts::Waiting), "gone");
  ASSERT_GT(firstReply, 0) << "no reply to the first move";
  Shown now = Settle(*browser, &first.grid);
  std::mt19937 random(PlaySeed());
  const bool computerOpensNext = PlayOneGame(*browser, now, random, false);
  ASSERT_FALSE(HasFailure());
  const Grid last = Settle(*browser, nullptr).grid;
  long long nextReply = 0;
  if (computerOpensNext) {
    nextReply = JsonNumber(browser->Watch("x", texts::Waiting), "gone");
  } else {
    browser->SendText("x");
    Settle(*browser, &last);
    nextReply = JsonNumber(browser->Watch(std::to_string(LegalRow(browser->Screen())), texts::Waiting), "gone");
  }
  ASSERT_GT(nextReply, 0) << "no first reply in the next game";
  std::printf("the first reply of the visit after %lld ms, of the next game after %lld ms: %.2f times\n", firstReply,
              nextReply, static_cast<double>(firstReply) / static_cast<double>(nextReply));
  EXPECT_LE(firstReply, nextReply * 3 / 2);
}

// A move typed while the computer thinks is taken as soon as the reply is
// drawn, and the computer thinks again: the waiting message is on the screen
// with that reply, not held back until the page has drawn it.
TEST_F(Browser, WaitingMessageShowsForAMoveTypedAhead) {
  Open();
  Shown first = Settle(*browser, nullptr);
  const int row = LegalRow(browser->Screen());
  Grid answered = first.grid;
  const int taken = answered(row, first.column);
  answered(first.row, first.column) = EmptyCell;
  answered(row, first.column) = MarkerCell;
  const YardstickMove reply = Yardstick(answered, row, first.column, first.computer - (first.player + taken));
  ASSERT_NE(reply.column, 0);
  Grid replied = answered;
  replied(row, first.column) = EmptyCell;
  replied(row, reply.column) = MarkerCell;
  const int ahead = FirstNumberRow(replied, reply.column);
  std::string keys = std::to_string(row);
  keys += std::to_string(ahead);
  const std::string timing = browser->Watch(keys, texts::Waiting, 2);
  bool withTheReply = false;
  for (const std::string& screen : JsonStrings(timing, "screens")) {
    std::vector<std::string> rows;
    std::istringstream lines(screen);
    for (std::string row; std::getline(lines, row);) rows.push_back(row);
    Grid grid{};
    withTheReply = withTheReply || (ReadGrid(rows, grid) && grid == replied);
  }
  EXPECT_TRUE(withTheReply)
      << "no waiting message under the first reply while the computer answered the move typed ahead";
}

// A whole game against a random player, then the next deal opened by the
// side that was to move; Escape and a legal move end the game, and the page
// says so under the last screen, which takes no more keys.
TEST_F(Browser, GameToItsResultThenEscape) {
  Open();
  const unsigned seed = PlaySeed();
  std::printf("browser: LUKURUUTU_PLAY_SEED=%u replays these moves\n", seed);
  SCOPED_TRACE("LUKURUUTU_PLAY_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  Shown next = PlayToTheResultThenQuit(*browser, random);
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(Eventually([&] { return browser->Status() == Ended; })) << browser->Status();
  std::vector<std::string> end = browser->Screen();
  Shown shown;
  ASSERT_TRUE(Parse(end, shown));
  EXPECT_EQ(shown.grid, next.grid);   // no redraw, no reply
  browser->SendText("5x");
  EXPECT_EQ(browser->Screen(), end);
  EXPECT_EQ(browser->Console(), std::vector<std::string>{}) << "the browser's console, from the load to the end";
}

// A whole game on a phone, held either way, by taps on the page's keys: the
// same game to its result and on to the next deal, and the end.
TEST_F(Browser, PhonePlaysAWholeGameByTaps) {
  for (const Viewport& phone : Phones) {
    SCOPED_TRACE(std::to_string(phone.width) + " x " + std::to_string(phone.height));
    if (!OpenWindow(phone.width, phone.height, true)) continue;
    PlayAWholeGame(*browser);
    if (HasFailure()) return;
  }
}

// The page's keys on a phone: each big enough for a thumb, inside the window
// and clear of the game's text. A tap on the terminal itself types nothing
// and asks for no soft keyboard, which could not type the game's keys any
// better; the next tap on a key is the game's as ever.
TEST_F(Browser, PhoneKeysAreForAThumb) {
  for (const Viewport& phone : Phones) {
    SCOPED_TRACE(std::to_string(phone.width) + " x " + std::to_string(phone.height));
    if (!OpenWindow(phone.width, phone.height, true)) continue;
    Shown first = Settle(*browser, nullptr);
    const BrowserSession::Box screen = browser->BoxOf(".xterm-screen");
    for (int key = 1; key <= 10; ++key) {
      const BrowserSession::Box box = browser->BoxOf("#keys button:nth-child(" + std::to_string(key) + ")");
      EXPECT_GE(box.width, 44) << "key " << key;
      EXPECT_GE(box.height, 44) << "key " << key;
      EXPECT_TRUE(Inside(box, phone.width, phone.height)) << "key " << key;
      EXPECT_FALSE(Overlap(box, screen)) << "key " << key;
    }
    EXPECT_EQ(browser->Texts().inputMode, "none");
    browser->Tap(screen.x + screen.width / 2, screen.y + screen.height / 2);
    browser->TapKey(std::to_string(first.row));
    EXPECT_TRUE(browser->WaitFor([](const Capture& shown) { return ShowsUnderTheScores(shown, texts::MarkerRefusal); }))
        << "the tap on the key did not reach the game";
    EXPECT_EQ(RowsShowing(texts::Hint), 0) << "the tap on the terminal typed a key";
  }
}

// A screen reader is given the game: the rows, the score line and every
// message in the accessibility tree, each message announced as the game
// writes it, and nothing on the page named in English.
TEST_F(Browser, ScreenReaderGetsTheRowsAndTheMessages) {
  Open(DesktopWidth, TallHeight);
  Shown first = Settle(*browser, nullptr);
  auto holds = [](const std::vector<std::string>& rows, const std::string& text) {
    return std::find(rows.begin(), rows.end(), text) != rows.end();
  };
  ASSERT_TRUE(Eventually([&] {
    return holds(browser->ReadAccessibility().rows, "Koneen pisteet: 0 Pelaajan pisteet: 0");
  })) << "no score line for a screen reader";
  const std::vector<std::string> screen = browser->Screen();
  const BrowserSession::Accessible read = browser->ReadAccessibility();
  for (int row = 1; row <= BoardSize; ++row) EXPECT_TRUE(holds(read.rows, screen[RowLine(row) - 1])) << row;
  EXPECT_EQ(read.names,
            (std::vector<std::string>{"Peli", "Pelin näppäimet", "Näppäimet", "Näytä ruudukko", "Sulje", "Sulje"}));

  browser->SendText("x");
  EXPECT_TRUE(Eventually([&] { return browser->ReadAccessibility().live.find(texts::Hint) != std::string::npos; }))
      << "the hint was not announced: " << browser->ReadAccessibility().live;
  EXPECT_TRUE(Eventually([&] { return holds(browser->ReadAccessibility().rows, texts::Hint); }));
  browser->SendText(std::to_string(LegalRow(browser->Screen())));
  EXPECT_TRUE(Eventually([&] { return browser->ReadAccessibility().live.find(texts::Waiting) != std::string::npos; }))
      << "the waiting message was not announced: " << browser->ReadAccessibility().live;
  Settle(*browser, &first.grid);
}

// A click on the page's footer, its line or its margin leaves the keys with
// the game: the marker's own row typed then is refused, as ever.
TEST_F(Browser, KeysReachTheGameAfterAClickElsewhere) {
  Open();
  Shown first = Settle(*browser, nullptr);
  const BrowserSession::Box footer = browser->BoxOf("footer"), screen = browser->BoxOf(".xterm-screen"),
                            keys = browser->BoxOf("#keys");
  const struct {
    const char* where;
    int x, y;
  } places[] = {{"the footer", 40, footer.y + footer.height / 2},
                {"the margin", (screen.x + screen.width + keys.x) / 2, keys.y - 20}};
  for (const auto& place : places) {
    SCOPED_TRACE(place.where);
    browser->Click(place.x, place.y);
    browser->SendText(std::to_string(first.row));
    EXPECT_TRUE(browser->WaitFor([](const Capture& shown) { return ShowsUnderTheScores(shown, texts::MarkerRefusal); }))
        << "the key went nowhere";
    first = Settle(*browser, nullptr);
  }
}

// The page's keys work by mouse too: a click on one is that key, and the
// keyboard's keys are the game's after it.
TEST_F(Browser, KeysOnThePageWorkByMouse) {
  Open();
  Shown first = Settle(*browser, nullptr);
  const BrowserSession::Box key = browser->BoxOf("#keys button:nth-child(" + std::to_string(first.row) + ")");
  browser->Click(key.x + key.width / 2, key.y + key.height / 2);
  EXPECT_TRUE(browser->WaitFor([](const Capture& shown) { return ShowsUnderTheScores(shown, texts::MarkerRefusal); }))
      << "the click on the key did not reach the game";
  browser->SendText("x");
  EXPECT_TRUE(Eventually([&] { return RowsShowing(texts::Hint) == 1; })) << "the typed key went nowhere";
}

// The help and the licences, opened, take room from the game rather than
// cover it, one at a time; the keys stay the game's while one is open, and
// Escape closes it, the keyboard's or the page's own, and only that: the
// game has not taken the Escape for a quit. Their summaries are at least
// 44 px high, a finger's target.
TEST_F(Browser, PanelsNeverCoverTheGameAndCloseWithEscape) {
  const struct {
    const char* panel;
    const char* says;   // a line of what it shows
    bool pageKey;       // closed by the page's own Esc, not the keyboard's
  } panels[] = {{"#help", "Ota numero joltain riviltä, siltä sarakkeelta millä #### laatta on.", false},
                {"#licences-panel", "lukuruutu", true}};
  Open();
  Shown first = Settle(*browser, nullptr);
  for (const auto& panel : panels) {
    SCOPED_TRACE(panel.panel);
    const BrowserSession::Box summary = browser->BoxOf(std::string(panel.panel) + " summary");
    EXPECT_GE(summary.height, 44);
    browser->Click(summary.x + summary.width / 2, summary.y + summary.height / 2);
    ASSERT_TRUE(Eventually([&] { return browser->BoxOf(panel.panel).open; })) << "the panel did not open";
    EXPECT_NE(browser->Texts().text.find(panel.says), std::string::npos);
    ASSERT_TRUE(Eventually([&] {
      const BrowserSession::Box shown = browser->BoxOf(std::string(panel.panel) + " > :last-child"),
                                game = browser->BoxOf(".xterm-screen");
      return shown.height > 0 && shown.y >= game.y + game.height;
    })) << "the panel covers the game";
    browser->SendText(std::to_string(first.row));
    EXPECT_TRUE(browser->WaitFor([](const Capture& screen) {
      return ShowsUnderTheScores(screen, texts::MarkerRefusal);
    })) << "the key went nowhere while the panel was open";
    if (panel.pageKey) {
      const BrowserSession::Box escape = browser->BoxOf("#escape");
      browser->Click(escape.x + escape.width / 2, escape.y + escape.height / 2);
    } else {
      browser->SendKeys("Escape");
    }
    ASSERT_TRUE(Eventually([&] { return !browser->BoxOf(panel.panel).open; })) << "Escape did not close the panel";
    first = Settle(*browser, nullptr);
  }
  EXPECT_FALSE(browser->BoxOf("#help").open && browser->BoxOf("#licences-panel").open);
  browser->SendText(std::to_string(LegalRow(browser->Screen())));
  Settle(*browser, &first.grid);   // the computer replies: no Escape was the game's
  EXPECT_EQ(browser->Status(), "");
  EXPECT_EQ(browser->Texts().icon.rfind("data:image/svg+xml,", 0), 0u) << browser->Texts().icon;
  // Dark or light as the system is, and said so: the browser draws its own
  // parts (a panel's scroll bar) to match.
  EXPECT_EQ(browser->Texts().colorScheme, "dark light");
}

// At the end the page says so over the last screen and offers a new game,
// which has the keys: Enter starts it, a new run of the program dealt from
// the clock as a reload would deal it.
TEST_F(Browser, PlayAgainStartsANewGame) {
  Open();
  Shown first = Settle(*browser, nullptr);
  browser->SendKeys("Escape");
  // The game says nothing of an Escape until the end; the page's line does.
  EXPECT_TRUE(Eventually([&] { return browser->Status() == "Peli päättyy seuraavan siirtosi jälkeen."; }))
      << browser->Status();
  browser->SendText("123456789");
  ASSERT_TRUE(Eventually([&] { return browser->Status() == Ended; })) << browser->Status();
  EXPECT_NE(browser->Texts().text.find("Peli on päättynyt."), std::string::npos);
  ASSERT_TRUE(Eventually([&] { return browser->Texts().focused == "Pelaa uudelleen"; })) << browser->Texts().focused;
  const std::uint64_t pressed = WallClock();
  browser->SendKeys("Enter");
  std::optional<Capture> again = browser->WaitFor([&](const Capture& screen) {
    Shown shown;
    return ScoreLineShown(screen) && Parse(screen.rows, shown) && shown.computer == 0 && shown.player == 0 &&
           shown.grid != first.grid;
  });
  const std::uint64_t after = WallClock();
  ASSERT_TRUE(again) << "no new game";
  CheckFirstScreen(*again);
  Grid grid{};
  ASSERT_TRUE(ReadGrid(again->rows, grid));
  EXPECT_TRUE(DealtByATickIn(grid, pressed, after)) << "not dealt from the clock after Enter";
  EXPECT_EQ(browser->Status(), "");
  EXPECT_EQ(browser->Texts().title, "Lukuruutu");
  EXPECT_EQ(browser->Texts().text.find("Pelaa uudelleen"), std::string::npos) << "the end's panel is still shown";
  // The new game plays: a refusal of the marker's own row, as ever.
  Shown second;
  ASSERT_TRUE(Parse(again->rows, second));
  browser->SendText(std::to_string(second.row));
  EXPECT_TRUE(
      browser->WaitFor([](const Capture& screen) { return ShowsUnderTheScores(screen, texts::MarkerRefusal); }));
}

// A window made smaller draws the same screen in a smaller font, never
// wrapped, and the game sees its new size; made larger again, the screen
// grows with it.
// A phone turned, either view, blocks the page for no more than 100 ms: the
// terminal's font comes from one measurement, the board's from the style
// sheet.
TEST_F(Browser, TurningAPhoneHoldsThePageUpBriefly) {
  if (BrowserUnderTest() != "chromium") GTEST_SKIP() << "long tasks are Chromium's to tell";
  for (const char* view : {"terminal", "board"}) {
    SCOPED_TRACE(view);
    OpenBoard(390, 844, true, view);
    ASSERT_TRUE(browser->WaitFor(ScoreLineShown));
    browser->Evaluate(
        "(() => { window.longest = 0; new PerformanceObserver((tasks) => { for (const task of "
        "tasks.getEntries()) longest = Math.max(longest, task.duration); }).observe({ type: 'longtask' "
        "}); })()");
    for (int turn = 0; turn < 4; ++turn) {
      browser->Resize(turn % 2 == 0 ? 844 : 390, turn % 2 == 0 ? 390 : 844);
      ASSERT_TRUE(browser->WaitFor(ScoreLineShown));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LT(std::stod(browser->Evaluate("longest")), 100.0) << "ms, the longest task";
  }
}

TEST_F(Browser, ResizeDrawsTheScreenAtItsNewSize) {
  Open();
  ASSERT_TRUE(browser->WaitFor(ScoreLineShown));
  const int wide = browser->BoxOf(".xterm-screen").width;
  browser->Resize(480, DesktopHeight);   // narrower than the screen at the desktop's font
  ASSERT_TRUE(Eventually([&] { return browser->BoxOf(".xterm-screen").width <= 480; }))
      << "the screen was not drawn smaller for the narrow window";
  std::optional<Capture> narrow = browser->WaitFor(ScoreLineShown);
  ASSERT_TRUE(narrow);
  CheckFirstScreen(*narrow);   // line 2 whole on its row: 82 columns still
  EXPECT_TRUE(Inside(browser->BoxOf(".xterm-screen"), 480, DesktopHeight));
  browser->Resize(DesktopWidth, DesktopHeight);
  ASSERT_TRUE(Eventually([&] { return browser->BoxOf(".xterm-screen").width == wide; }))
      << "the screen did not grow back: " << browser->BoxOf(".xterm-screen").width << " against " << wide;
  std::optional<Capture> again = browser->WaitFor(ScoreLineShown);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->rows[ScoreLine - 1], "Koneen pisteet: 0 Pelaajan pisteet: 0");
  EXPECT_EQ(again->cursorRow, 25);
  EXPECT_EQ(again->cursorColumn, 1);
}

// Every window from a small phone's to a large monitor's, either way up,
// shows the whole screen of 82 x 27 cells, every line as in a terminal of
// 82 columns, inside the window with nothing to scroll; the font is as large
// as fits, so that a big screen is filled in one direction.
TEST_F(Browser, ScreenFitsEveryWindow) {
  const struct {
    int width, height;
    bool phone;
  } windows[] = {{320, 568, true},   {360, 780, true},    {390, 844, true},    {844, 390, true},    {1280, 720, false},
                 {1366, 768, false}, {1920, 1080, false}, {2560, 1440, false}, {1080, 1920, false}, {800, 1280, true}};
  for (const auto& window : windows) {
    SCOPED_TRACE(std::to_string(window.width) + " x " + std::to_string(window.height));
    if (!OpenWindow(window.width, window.height, window.phone)) continue;
    std::optional<Capture> shown = browser->WaitFor(ScoreLineShown);
    ASSERT_TRUE(shown);
    CheckFirstScreen(*shown);
    EXPECT_GE(shown->rows.size(), 27u);
    const BrowserSession::Box screen = browser->BoxOf(".xterm-screen"), keys = browser->BoxOf("#keys"),
                              footer = browser->BoxOf("footer"), room = browser->BoxOf("#terminal");
    EXPECT_TRUE(Inside(screen, window.width, window.height));
    EXPECT_TRUE(Within(screen, room)) << "the screen, " << screen.width << " wide, overflows its room of "
                                      << room.width;
    EXPECT_TRUE(Inside(keys, window.width, window.height));
    EXPECT_TRUE(Inside(footer, window.width, window.height)) << "the page scrolls";
    EXPECT_FALSE(Overlap(screen, keys)) << "the keys cover the game's text";
    const double filled =
        std::max(static_cast<double>(screen.width) / window.width, static_cast<double>(screen.height) / window.height);
    EXPECT_GE(filled, 0.8) << "the screen fills " << screen.width << " x " << screen.height;
  }
}

// A page far taller in rows than it is wide in columns keeps as many lines
// as it has rows: drawn again at a new size, it shows every line it showed.
TEST_F(Browser, RedrawOfATallPageShowsEveryLine) {
  Open(600, 1500);   // 82 columns and some 90 rows
  auto scores = [](const Capture& screen) {
    return std::find(screen.rows.begin(), screen.rows.end(), "Koneen pisteet: 0 Pelaajan pisteet: 0") !=
           screen.rows.end();
  };
  ASSERT_TRUE(browser->WaitFor(scores));
  constexpr int Hints = 60;   // with the first screen, more lines than columns
  browser->Paste(std::string(Hints, 'x'));
  ASSERT_TRUE(Eventually([&] { return RowsShowing(texts::Hint) == Hints; }));
  const std::size_t rows = browser->Screen().size();
  browser->Resize(480, 1500);   // a smaller font: more rows
  std::optional<Capture> redrawn = browser->WaitFor([&](const Capture& screen) {
    return screen.rows.size() > rows && screen.rows[0] == texts::Instruction1 && scores(screen) &&
           RowsShowing(texts::Hint) == Hints;
  });
  ASSERT_TRUE(redrawn) << "the lines were not all drawn again: " << browser->Screen().size() << " rows";
}

// A browser that cannot run WebAssembly (a locked-down one, here V8 without
// its compilers) gets the page's own word that it could not start the game,
// not an error of the game's; with JavaScript off the page says only that it
// needs it.
// The board view: the page draws the board itself, read from the terminal.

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
    EXPECT_EQ(browser->Evaluate("document.body.dataset.view"), "board");
    const double font = std::stod(browser->Evaluate(
        "parseFloat(getComputedStyle(document.querySelector('#grid tbody td:not(.marker)')).fontSize)"));
    EXPECT_GE(font, 14.0) << "the grid's numbers";
    EXPECT_EQ(browser->Evaluate("(() => { const room = document.getElementById('board'); return room.scrollHeight <= "
                                "room.clientHeight && room.scrollWidth <= room.clientWidth; })()"),
              "true")
        << "the board scrolls";
    EXPECT_EQ(browser->Evaluate("[...document.querySelectorAll('#grid td, #grid th')].filter((cell) => "
                                "cell.scrollWidth > cell.clientWidth).length"),
              "0")
        << "numbers wider than their cells";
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

// The browser's zoom makes the board's text larger, never smaller, as far
// as the board then scrolls in its place; the keys stay in the window.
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
      size = zoom * std::stod(browser->Evaluate("parseFloat(getComputedStyle(document.querySelector('#grid "
                                                "tbody td:not(.marker)')).fontSize)"));
      return browser->Evaluate("innerWidth") == std::to_string(static_cast<int>(std::lround(390 / zoom)));
    }));
    EXPECT_GT(size, before * 1.2) << "the numbers, at " << size << " px against " << before;
    EXPECT_TRUE(Inside(browser->BoxOf("#keys"), static_cast<int>(std::lround(390 / zoom)),
                       static_cast<int>(std::lround(844 / zoom))));
    before = size;
  }
}

// Elsewhere the terminal is the page's view, and the view the player
// chooses is the one the page opens with next time.
TEST_F(Browser, ViewChosenIsKept) {
  OpenBoard(DesktopWidth, DesktopHeight, false, "");
  ASSERT_TRUE(browser->WaitFor(ScoreLineShown));
  EXPECT_EQ(browser->Evaluate("document.body.dataset.view"), "terminal");
  EXPECT_EQ(browser->Evaluate("document.getElementById('board').hidden"), "true");
  Press("#view");
  ASSERT_TRUE(Eventually([&] { return browser->Evaluate("document.body.dataset.view") == "board"; }));
  ASSERT_TRUE(board->WaitFor(ScoreLineShown));
  EXPECT_EQ(browser->Texts().focused, "") << "the keys are not the game's after the switch";
  browser->SendText("x");
  EXPECT_TRUE(board->WaitFor([](const Capture& shown) { return ShowsUnderTheScores(shown, texts::Hint); }));
  browser->Reload();
  EXPECT_TRUE(Eventually([&] { return browser->Evaluate("document.body.dataset.view") == "board"; }))
      << "the choice was not kept";
  EXPECT_EQ(browser->Evaluate("document.getElementById('view').textContent"), "Pääte");
}

// A screen reader is given the board as a table: named by where the marker
// is, its columns and rows headed, every cell named, an empty one and the
// marker by words. After each move it hears the score line and the game's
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
  EXPECT_EQ(browser->ReadAccessibility().names,
            (std::vector<std::string>{"Peli", "Pelin näppäimet", "Näppäimet", "Näytä pääte", "Sulje", "Sulje"}));
  EXPECT_TRUE(HasSaid(ScoreLineOf(first))) << Said();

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
  EXPECT_EQ(browser->Evaluate("document.getElementById('confirm').open"), "false") << "asked before a move";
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
    ASSERT_TRUE(Eventually([&] { return browser->Evaluate("document.getElementById('confirm').open") == "true"; }))
        << "not asked with a move made";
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
  ASSERT_TRUE(Eventually([&] { return browser->Evaluate("document.getElementById('confirm').open") == "true"; }));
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

// The system's light or dark, and its forced colours: the page's colours
// and the terminal's follow, and the end's panel stands solid over the last
// screen. A swipe over the page never takes the browser back.
TEST_F(Browser, ColoursFollowTheSystem) {
  if (BrowserUnderTest() != "chromium") GTEST_SKIP() << "the media features are emulated by Chromium's protocol";
  Open();
  ASSERT_TRUE(browser->WaitFor(ScoreLineShown));
  const struct {
    const char* scheme;
    const char* page;
    const char* terminal;
  } schemes[] = {{"dark", "rgb(29, 31, 33)", "#1d1f21"}, {"light", "rgb(250, 250, 250)", "#fafafa"}};
  for (const auto& scheme : schemes) {
    SCOPED_TRACE(scheme.scheme);
    browser->Emulate("prefers-color-scheme", scheme.scheme);
    EXPECT_TRUE(Eventually([&] {
      return browser->Evaluate("getComputedStyle(document.body).backgroundColor") == scheme.page &&
             browser->Evaluate("term.options.theme.background") == scheme.terminal;
    })) << browser->Evaluate("getComputedStyle(document.body).backgroundColor");
  }
  EXPECT_EQ(browser->Evaluate("getComputedStyle(document.body).overscrollBehaviorX"), "none");

  browser->Emulate("forced-colors", "active");
  EXPECT_EQ(browser->Evaluate("getComputedStyle(document.querySelector('.xterm-accessibility')).color"),
            "rgba(0, 0, 0, 0)")
      << "the screen reader's copy of the rows shows over the screen";
  browser->SendKeys("Escape");
  browser->SendText("123456789");
  ASSERT_TRUE(Eventually([&] { return browser->Status() == Ended; })) << browser->Status();
  // Once it takes pointers (a moment after it shows), it is what a point of
  // it hits, above the terminal's layers.
  EXPECT_TRUE(Eventually([&] {
    return browser->Evaluate(
               "(() => { const panel = document.getElementById('ended').getBoundingClientRect(); return "
               "document.elementFromPoint(panel.x + 4, panel.y + panel.height / 2)?.closest('#ended') !== null; "
               "})()") == "true";
  })) << "the end's panel is not over the screen";
  EXPECT_NE(browser->Evaluate("getComputedStyle(document.getElementById('ended')).backgroundColor"),
            "rgba(0, 0, 0, 0)");
}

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
  std::string page = PageUnderTest();
  // Room for the whole report, the Debug page's deeper stack included.
  Open(DesktopWidth, ReportHeight, page.substr(0, page.find_last_of('/') + 1) + "lukuruutu-no-memory.html");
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
  std::string page = PageUnderTest();
  Open(DesktopWidth, TallHeight, page.substr(0, page.find_last_of('/') + 1) + "lukuruutu-fault.html");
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
  std::string page = PageUnderTest();
  Open(DesktopWidth, 1000, page.substr(0, page.find_last_of('/') + 1) + "lukuruutu-full-heap.html");
  EXPECT_TRUE(Eventually([&] { return browser->Status() == OutOfMemory; })) << browser->Status();
  std::string report;
  for (const std::string& row : browser->Screen()) {
    report += row + "\n";
    if (row.empty()) break;
  }
  EXPECT_TRUE(IsOutOfMemoryReport(report, true)) << report;
}
// The hosted page (the web build's hosted/ folder), served over HTTP from
// this machine by Python's http.server on a free port, as any static host
// would serve it; the server is stopped with the fixture.
class HostedPage : public Browser {
 protected:
  void SetUp() override {
    Browser::SetUp();
    if (IsSkipped()) return;
    const std::string page = PageUnderTest();
    folder = page.substr(0, page.find_last_of('/') + 1) + "hosted";
    ASSERT_TRUE(std::filesystem::exists(folder + "/index.html")) << "no hosting folder beside the page";
  }
  void TearDown() override {
    browser.reset();
    StopServing();
    if (!copy.empty()) std::filesystem::remove_all(copy);
  }

  // The network gone: nothing answers at the page's address any more.
  void StopServing() {
    if (server <= 0) return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    server = -1;
  }

  // Serves from, and says the page's URL.
  std::string Serve(const std::string& from) {
    const int port = FreePort();
    server = fork();
    if (server == 0) {
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      const std::string number = std::to_string(port);
      execlp("python3", "python3", "-m", "http.server", number.c_str(), "--bind", "127.0.0.1", "--directory",
             from.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    EXPECT_TRUE(Eventually([&] { return Answers(port); })) << "the server did not start";
    return url;
  }

  // A copy of the hosting folder that a test may change, as a new version
  // published over the old one.
  std::string Copy() {
    copy = std::filesystem::temp_directory_path() / ("lukuruutu-hosted-" + std::to_string(getpid()));
    std::filesystem::remove_all(copy);
    std::filesystem::copy(folder, copy, std::filesystem::copy_options::recursive);
    return copy;
  }

  // Opens url and waits until its service worker controls it: the first
  // visit installs the worker, which takes over the page that registered it.
  BrowserSession::Worker Visit(const std::string& url) {
    Open(DesktopWidth, TallHeight, url);
    BrowserSession::Worker worker;
    Eventually([&] {
      worker = browser->ServiceWorker();
      return worker.controlled;
    });
    return worker;
  }

  std::string folder;
  std::string copy;
  pid_t server = -1;

 private:
  static int FreePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
  }
  static bool Answers(int port) {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool answered = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return answered;
  }
};

// Takes the legal move that the screen shows, and waits for the reply.
void PlayAMove(BrowserSession& browser) {
  const Shown first = Settle(browser, nullptr);
  browser.SendText(std::to_string(FirstNumberRow(first.grid, first.column)));
  const Shown next = Settle(browser, &first.grid);
  EXPECT_EQ(next.grid(first.row, first.column), EmptyCell) << "no move was taken";
}

// Served, the page can be installed (Chromium finds nothing missing: the
// manifest, its icons, a worker that serves it offline) and, once visited,
// plays with its server gone. (Chromium's offline emulation would cut the
// page off but not its worker.)
TEST_F(HostedPage, InstallsAndPlaysOffline) {
  if (BrowserUnderTest() != "chromium") GTEST_SKIP() << "installability and offline are Chromium's to tell";
  const BrowserSession::Worker worker = Visit(Serve(folder));
  ASSERT_TRUE(worker.controlled) << "no service worker took the page";
  EXPECT_EQ(worker.caches.size(), 1u);
  EXPECT_EQ(browser->InstallabilityErrors(), std::vector<std::string>{});
  StopServing();
  browser->Reload();
  PlayAMove(*browser);
}

// A new version published over the old (its worker's version changed)
// takes over at the next visit and leaves only its own cache.
TEST_F(HostedPage, ANewVersionReplacesTheOldCache) {
  if (BrowserUnderTest() != "chromium") GTEST_SKIP() << "the update is tried in Chromium";
  const std::string served = Copy();
  const BrowserSession::Worker old = Visit(Serve(served));
  ASSERT_EQ(old.caches.size(), 1u);
  std::ifstream in(served + "/service-worker.js");
  std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string version = "const Version = \"";
  const std::size_t at = script.find(version);
  ASSERT_NE(at, std::string::npos);
  script.insert(at + version.size(), "next-");
  std::ofstream(served + "/service-worker.js") << script;
  // Published later than the old one, as the server's Last-Modified (to the
  // second) must tell: within the same second it answers "Not Modified".
  std::filesystem::last_write_time(served + "/service-worker.js",
                                   std::filesystem::file_time_type::clock::now() + std::chrono::seconds(10));
  // The browser looks for a new worker a while after a visit (each new
  // visit puts that off); the new one installs beside the page and, once
  // active, deletes the old version's cache.
  browser->Reload();
  BrowserSession::Worker next;
  EXPECT_TRUE(Eventually([&] {
    next = browser->ServiceWorker();
    return next.caches.size() == 1 && next.caches[0] != old.caches[0];
  })) << "the new version's worker did not replace the old cache";
  ASSERT_EQ(next.caches.size(), 1u);
  EXPECT_EQ(next.caches[0], "lukuruutu-next-" + old.caches[0].substr(std::string("lukuruutu-").size()));
  PlayAMove(*browser);
}

// Firefox plays the served page and registers its worker too.
TEST_F(HostedPage, PlaysServedAndRegistersItsWorker) {
  if (BrowserUnderTest() == "webkit") GTEST_SKIP() << "WebKit's MiniBrowser keeps no service worker here";
  const BrowserSession::Worker worker = Visit(Serve(folder));
  EXPECT_NE(worker.active.find("/service-worker.js"), std::string::npos) << "no worker registered";
  PlayAMove(*browser);
}

// Opened from disk, the hosted page is still a page that asks for nothing:
// neither its manifest nor its worker.
TEST_F(HostedPage, FromDiskAsksForNothing) {
  if (BrowserUnderTest() == "webkit") GTEST_SKIP() << "WebKit's requests are not watched";
  Open(DesktopWidth, TallHeight, folder + "/index.html");
  PlayAMove(*browser);
  EXPECT_EQ(browser->Refused(), std::vector<std::string>{});
}

// The tab's game across a reload (the page's session storage, as a phone's
// browser brings back a tab it discarded): replayed from the ticks and the
// keys the game read, to the same position and scores, the tally unchanged.
class KeptGame : public Browser {
 protected:
  static constexpr char Record[] = "sessionStorage.getItem('lukuruutu.game')";
  static constexpr char NotRestored[] = "Edellistä peliä ei voitu palauttaa; uusi peli jaettu.";

  // The screen once the page has replayed what it kept, or has dealt anew.
  Shown Restored(ScreenSession& screen) {
    EXPECT_TRUE(Eventually([&] { return browser->Evaluate("KeptGame.replaying") == "false"; }))
        << "the replay never ended";
    return Settle(screen, nullptr);
  }

  // A legal move of the player's, and the computer's reply.
  Shown Move(ScreenSession& screen, const Shown& now) {
    screen.SendText(std::to_string(LegalRow(screen.Screen())));
    return Settle(screen, &now.grid);
  }

  // Once the move just made is in the page's record (it saves soon after).
  void AwaitSaved(int takes) {
    EXPECT_TRUE(Eventually([&] {
      return browser->Evaluate("JSON.parse(" + std::string(Record) + " ?? '{}').takes?.length") ==
             std::to_string(takes);
    })) << browser->Evaluate(Record);
  }
};

// Three moves, then a reload: the same grid, marker and scores, and the
// game plays on from there to its result, every reply checked.
TEST_F(KeptGame, ReloadKeepsThePositionAndTheScores) {
  Open();
  std::mt19937 random(PlaySeed());
  Shown shown = Settle(*browser, nullptr);
  for (int move = 0; move < 3; ++move) shown = Move(*browser, shown);
  AwaitSaved(3);
  ASSERT_NE(shown.computer + shown.player, 0) << "nothing to lose";
  browser->Reload();
  const Shown back = Restored(*browser);
  EXPECT_EQ(back.grid, shown.grid) << "a new deal after the reload";
  EXPECT_EQ(back.computer, shown.computer);
  EXPECT_EQ(back.player, shown.player);
  EXPECT_EQ(back.row, shown.row);
  EXPECT_EQ(back.column, shown.column);
  EXPECT_EQ(browser->Status(), "");
  PlayOneGame(*browser, back, random, false);
  EXPECT_EQ(browser->Console(), std::vector<std::string>{});
}

// The keys before a reload are the keys as the game took them, with its
// waits for the rest of a sequence that timed out: Escape and "[" given up
// on as a sequence, then "A", give the same screen after the reload (taken
// at once, they would be the key Up).
TEST_F(KeptGame, KeysAreReplayedAsTheGameTookThem) {
  Open();
  Settle(*browser, nullptr);
  browser->SendKeys("Escape");
  browser->SendText("[");
  std::this_thread::sleep_for(std::chrono::milliseconds(800));   // past the wait for the rest of a sequence
  browser->SendText("A");
  ASSERT_TRUE(browser->WaitFor([](const Capture& screen) { return ShowsUnderTheScores(screen, texts::Hint); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the hint for "A" too
  const std::vector<std::string> before = browser->Screen();
  browser->Reload();
  EXPECT_TRUE(Eventually([&] { return browser->Screen() == before; })) << "not the same screen";
}

// A reload at a result shows the result again and counts it once, and so
// does one in the next deal, whose replay passes the result; the next
// result after the reloads is counted.
TEST_F(KeptGame, ReloadAfterAResultCountsItOnce) {
  OpenBoard(DesktopWidth, DesktopHeight, false);
  std::mt19937 random(PlaySeed());
  Shown shown = Settle(*board, nullptr);
  PlayOneGame(*board, shown, random, false);
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(Eventually([&] { return TallyCount(Tally()) == 1; })) << Tally();
  const Shown result = Settle(*board, nullptr);
  const std::string kept = Tally();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the record saved, as it is soon after a read
  browser->Reload();
  const Shown back = Restored(*board);
  EXPECT_EQ(back.grid, result.grid);
  EXPECT_EQ(back.below[0], result.below[0]) << "the result is not shown again";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the board read again, a while after
  EXPECT_EQ(Tally(), kept) << "a result counted twice";
  // The next deal and a move in it: a replay through the result to there.
  board->SendKeys("Escape");
  shown = Move(*board, Settle(*board, &back.grid));
  browser->Reload();
  const Shown again = Restored(*board);
  EXPECT_EQ(again.grid, shown.grid);
  EXPECT_EQ(again.computer, shown.computer);
  EXPECT_EQ(again.player, shown.player);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Tally(), kept) << "a result counted twice";
  PlayOneGame(*board, again, random, false);
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(Eventually([&] { return TallyCount(Tally()) == 2; })) << Tally();
}

// What cannot be replayed (another version's record, or one broken) is
// cleared: a new deal, and the page's line says so; the new game is kept.
TEST_F(KeptGame, RecordThatCannotBeReplayedGivesANewDeal) {
  struct Case {
    const char* what;
    const char* record;   // an expression of the record kept, r
  };
  for (const Case& spoilt : {
           Case{"another version", "({...r, version: 'another' + r.version})"},
           Case{"no version", "({ticks: r.ticks, takes: r.takes})"},
           Case{"a field more", "({...r, more: 1})"},
           Case{"a tick not a count", "({...r, ticks: [...r.ticks, 1.5]})"},
           Case{"a tick beyond 32 bits", "({...r, ticks: [2 ** 32]})"},
           Case{"no tick", "({...r, ticks: []})"},
           Case{"a key beyond a byte", "({...r, takes: [...r.takes, '\\u0100']})"},
           Case{"keys not a string", "({...r, takes: [...r.takes, [49]]})"},
           Case{"not JSON", "'{'"},
           Case{"not an object", "[r]"},
       }) {
    SCOPED_TRACE(spoilt.what);
    Open();
    Shown shown = Move(*browser, Settle(*browser, nullptr));
    AwaitSaved(1);
    const std::string spoil = std::string("(() => { const r = JSON.parse(") + Record + "); const s = " + spoilt.record +
                              "; sessionStorage.setItem('lukuruutu.game', typeof s === 'string' ? s " +
                              ": JSON.stringify(s)); return 'spoilt'; })()";
    ASSERT_EQ(browser->Evaluate(spoil), "spoilt");
    browser->Reload();
    const Shown fresh = Restored(*browser);
    EXPECT_EQ(fresh.computer, 0);
    EXPECT_EQ(fresh.player, 0);
    EXPECT_NE(fresh.grid, shown.grid) << "the old game shown";
    EXPECT_TRUE(Eventually([&] { return browser->Status() == NotRestored; })) << browser->Status();
    // The new deal is the game kept now, and it replays.
    const Shown moved = Move(*browser, fresh);
    AwaitSaved(1);
    browser->Reload();
    EXPECT_EQ(Restored(*browser).grid, moved.grid);
    EXPECT_EQ(browser->Status(), "");
  }
}

// A new game, or the game's end, leaves nothing to replay: the reload after
// "Uusi peli" shows the new game as it stands, the one after the end a new
// deal of the clock, with nothing said.
TEST_F(KeptGame, NewGameOrTheEndClearsTheRecord) {
  Open();
  Shown shown = Move(*browser, Settle(*browser, nullptr));
  Press("#new-game");
  ASSERT_TRUE(Eventually([&] { return browser->Evaluate("document.getElementById('confirm').open") == "true"; }));
  Press("#confirm-yes");
  const Shown fresh = Settle(*browser, &shown.grid);
  ASSERT_EQ(fresh.computer + fresh.player, 0);
  AwaitSaved(0);
  browser->Reload();
  const Shown back = Restored(*browser);
  EXPECT_EQ(back.grid, fresh.grid) << "not the new game";
  EXPECT_EQ(back.computer + back.player, 0);

  shown = Move(*browser, back);
  browser->SendKeys("Escape");
  browser->SendText(std::to_string(LegalRow(browser->Screen())));
  ASSERT_TRUE(Eventually([&] { return browser->Status() == Ended; })) << browser->Status();
  EXPECT_EQ(browser->Evaluate(Record), "null") << "an ended game kept";
  const std::uint64_t reloaded = WallClock();
  browser->Reload();
  const Shown dealt = Restored(*browser);
  const std::uint64_t after = WallClock();
  EXPECT_EQ(dealt.computer + dealt.player, 0);
  EXPECT_TRUE(DealtByATickIn(dealt.grid, reloaded, after)) << "not dealt from the clock";
  EXPECT_EQ(browser->Status(), "");
}
}   // namespace
