// The browser's page as a person plays it in its terminal: the page opened
// from disk in Chromium, Firefox or WebKit (LUKURUUTU_BROWSER), keys typed
// and keys tapped, the terminal's rows read from the page. The same screens
// as in a terminal, the same deal from the wall clock, every computer reply
// checked against the yardstick; the page's own line at the end, and
// nothing asked of the network; the page's controls, its colours and its
// fit to every window. LUKURUUTU_PAGE names the page; the tests skip
// without it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "browser_fixture.h"
#include "browser_session.h"
#include "game/game_state.h"
#include "game_player.h"
#include "screen/board_screen.h"
#include "screen_reader.h"
#include "texts.h"
#include "yardstick.h"

namespace {

// The pictures of the README and of docs/browser.md, remade into the folder
// that LUKURUUTU_SCREENSHOTS names (docs/ for theirs): the page's first
// screen in a desktop window, on a big monitor, on a phone held either way,
// on an upright tablet and at the browser's 400 %. Without it, skipped.
TEST_F(Browser, Screenshots) {
  const char* folder = std::getenv("LUKURUUTU_SCREENSHOTS");
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "LUKURUUTU_SCREENSHOTS names no folder";
  struct Picture {
    const char* name;
    int width, height;
    bool phone;
    const char* view;
    double zoom = 1;
  };
  for (const Picture& picture :
       {Picture{"browser", 1280, 720, false, "terminal"}, Picture{"big-screen", 1920, 1080, false, "terminal"},
        Picture{"phone-portrait", 360, 780, true, "terminal"}, Picture{"phone-landscape", 844, 390, true, "terminal"},
        Picture{"board-phone", 390, 844, true, "board"}, Picture{"board-phone-landscape", 844, 390, true, "board"},
        Picture{"board-tablet", 800, 1280, true, "board"}, Picture{"board-zoom-400", 1280, 800, false, "board", 4}}) {
    if (!OpenBoard(picture.width, picture.height, picture.phone, picture.view)) continue;
    if (picture.zoom != 1) browser->Zoom(picture.zoom);
    ScreenSession& screen = std::string(picture.view) == "board" ? static_cast<ScreenSession&>(*board) : *browser;
    Settle(screen, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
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

// A screen reader is given the game in the terminal's view as in the
// board's: the board's table, the score line, each message announced as the
// game writes it, the waiting message too; the terminal's own reading of
// its rows is off, and nothing on the page is named in English.
TEST_F(Browser, ScreenReaderGetsTheRowsAndTheMessages) {
  Open(DesktopWidth, TallHeight);
  Shown first = Settle(*browser, nullptr);
  if (BrowserUnderTest() == "chromium") {
    const BrowserSession::Table table = browser->ReadTable();
    EXPECT_EQ(table.name, "Ruudukko, laatta rivillä " + std::to_string(first.row) + ", sarakkeella " +
                              std::to_string(first.column));
    ASSERT_EQ(table.rows.size(), 10u);
    for (int row = 1; row <= BoardSize; ++row) {
      const CellValue value = first.grid(row, 1);
      EXPECT_EQ(table.rows[row].rfind("rowheader:rivi " + std::to_string(row) + "|cell:" +
                                          (value == MarkerCell ? std::string("laatta") : std::to_string(value)),
                                      0),
                0u)
          << table.rows[row];
    }
  }
  EXPECT_TRUE(Eventually([&] { return HasSaid(ScoreLineOf(first)); })) << "no score line for a screen reader";
  const BrowserSession::Accessible read = browser->ReadAccessibility();
  EXPECT_EQ(read.rows, std::vector<std::string>{}) << "the terminal reads its rows out too";
  EXPECT_EQ(read.names,
            (std::vector<std::string>{"Peli", "Pelin näppäimet", "Näppäimet", "Näytä ruudukko", "Sulje", "Sulje"}));

  browser->SendText("x");
  EXPECT_TRUE(Eventually([&] { return HasSaid(texts::Hint); })) << "the hint was not announced: " << Said();
  browser->SendText(std::to_string(LegalRow(browser->Screen())));
  EXPECT_TRUE(Eventually([&] { return HasSaid(texts::Waiting); })) << "the waiting message was not announced";
  Settle(*browser, &first.grid);
  EXPECT_EQ(browser->ReadAccessibility().live, "") << "the terminal announces what it writes too";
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

// A phone turned, or a window resized, in either view, blocks the page for
// no more than 50 ms: the terminal's font comes from one measurement, the
// board's from the style sheet.
TEST_F(Browser, TurningAPhoneHoldsThePageUpBriefly) {
  if (BrowserUnderTest() != "chromium") GTEST_SKIP() << "long tasks are Chromium's to tell";
  for (const char* view : {"terminal", "board"}) {
    SCOPED_TRACE(view);
    OpenBoard(390, 844, true, view);
    ASSERT_TRUE(browser->WaitFor(ScoreLineShown));
    browser->WatchLongTasks();
    for (int turn = 0; turn < 4; ++turn) {
      browser->Resize(turn % 2 == 0 ? 844 : 390, turn % 2 == 0 ? 390 : 844);
      ASSERT_TRUE(browser->WaitFor(ScoreLineShown));
    }
    // A desktop window dragged to a few sizes.
    for (const Viewport& size : {Viewport{1280, 720}, Viewport{1100, 700}, Viewport{1366, 768}}) {
      browser->Resize(size.width, size.height);
      ASSERT_TRUE(browser->WaitFor(ScoreLineShown));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The Release page's figure; the Debug page's script is no slower, but
    // its game is.
    EXPECT_LT(browser->LongestTask(), PageIsDebugBuild() ? 100.0 : 50.0) << "ms, the longest task";
  }
}

// A window made smaller draws the same screen in a smaller font, never
// wrapped, and the game sees its new size; made larger again, the screen
// grows with it.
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
      const BrowserSession::Colours colours = browser->ReadColours();
      return colours.page == scheme.page && colours.terminal == scheme.terminal;
    })) << browser->ReadColours().page;
  }
  EXPECT_EQ(browser->ReadColours().overscroll, "none");

  browser->Emulate("forced-colors", "active");
  EXPECT_EQ(browser->ReadColours().readerCopy, "")
      << "a screen reader's copy of the rows lies over the screen, where forced colours would show it";
  browser->SendKeys("Escape");
  browser->SendText("123456789");
  ASSERT_TRUE(Eventually([&] { return browser->Status() == Ended; })) << browser->Status();
  // Once it takes pointers (a moment after it shows), it is what a point of
  // it hits, above the terminal's layers.
  EXPECT_TRUE(Eventually([&] { return browser->ReadColours().endedOnTop; }))
      << "the end's panel is not over the screen";
  EXPECT_NE(browser->ReadColours().ended, "rgba(0, 0, 0, 0)");
}

}   // namespace
