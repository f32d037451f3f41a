// A browser page for tests of the built web page: headless Chromium or
// Firefox driven by tests/support/web/driver.mjs (puppeteer-core), or WebKit
// on a virtual display (tests/support/web/webkit.mjs, selenium-webdriver),
// the page opened from disk with every other request refused, or served;
// keys typed and tapped, the terminal's rows and the board read from the
// page. Each read of the page is a request of the driver's table, named
// there: the page's JavaScript stays with the driver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen_session.h"

// The page under test, from LUKURUUTU_PAGE (empty when it is not set: the
// tests skip).
std::string PageUnderTest();
// The folder the drivers' npm packages were installed in:
// LUKURUUTU_NODE_MODULES, or where the test command installs them.
std::string DriverPackages();
// Whether the page's build folder is a Debug build's, which is larger.
bool PageIsDebugBuild();

// How the browser is started and the page opened.
struct BrowserOptions {
  bool webAssembly = true;   // off: a locked-down browser, without WebAssembly
  bool javaScript = true;    // off: the page is opened without waiting for its terminal
  // A phone: touch, a mobile browser's viewport, three device pixels to a CSS
  // pixel. The keys 1-9 and Escape are tapped on the page's own keys; any
  // other is typed, as on a keyboard joined to the phone.
  bool phone = false;
  // The page's view, switched to once it has loaded: "terminal", "board",
  // or "" for the one the page chooses itself.
  std::string view = "terminal";
  // The page reached from another page, to which the browser could go back.
  bool fromAnotherPage = false;
};

// The browser the tests run in: LUKURUUTU_BROWSER, "chromium", "firefox" or
// "webkit".
std::string BrowserUnderTest();

// What the page says besides the terminal's rows.
struct PageTexts {
  std::string text;   // the page's whole text as it is shown
  std::string title;
  std::string focused;       // the text of what has the keyboard's focus
  std::string inputMode;     // the terminal's input's: "none" asks for no soft keyboard
  std::string icon;          // the favicon's URL
  std::string colorScheme;   // the page's, as its root element's style has it
};

class BrowserSession final : public ScreenSession {
 public:
  // Opens page (a file, or the URL of a served page: http://...) in a window
  // of width x height pixels, and waits until it has a terminal.
  BrowserSession(const std::string& page, int width, int height, const BrowserOptions& options = {});
  ~BrowserSession() override;
  BrowserSession(const BrowserSession&) = delete;
  BrowserSession& operator=(const BrowserSession&) = delete;

  // The wall clock (ms since the epoch) just before the load, and once the
  // page had a terminal.
  std::uint64_t loadStarted = 0;
  std::uint64_t loadEnded = 0;
  // Whether the page got the size asked for: WebKit's window has a least
  // width of its own, wider than a phone.
  bool sizeAsAsked = true;

  void SendKeys(const std::string& names) override;   // tmux's names, as the browser's
  void SendText(const std::string& text) override;
  void Paste(const std::string& text);   // all of it in one paste, as one message to the game
  // Text inserted as dictation or an input method inserts it, with no key
  // event (Chromium's Input.insertText).
  void Insert(const std::string& text);
  Capture Read() override;

  // Types keys and times, in the page, from the first key to text showing in
  // the terminal and to its going once it has shown on that many screens:
  // {"shown": ms, "gone": ms, "screens": [the screens it showed on, rows
  // joined by LF]}; -1 for what did not happen within 20 s.
  std::string Watch(const std::string& keys, const std::string& text, int screens = 1);

  // Presses the mouse at one point of the page and lets it go at another.
  void Drag(int x1, int y1, int x2, int y2);
  void Click(int x, int y);
  void Tap(int x, int y);                 // a finger, on a phone
  void TapKey(const std::string& name);   // the page's own key: "1" ... "9", "Esc"
  // Where the first element that selector selects stands in the page, in
  // CSS pixels, and whether it is open (a panel that opens).
  struct Box {
    int x, y, width, height;
    bool open;
  };
  Box BoxOf(const std::string& selector);
  void Resize(int width, int height);
  // The page as the browser's zoom (a factor, 1 for 100 %) shows it, in the
  // same window.
  void Zoom(double factor);
  void Wheel(int deltaY, int count);    // the mouse wheel over the terminal, turned count times
  std::string Status();                 // the page's own line, under the terminal
  PageTexts Texts();                    // read at once
  std::vector<std::string> Refused();   // the requests the page made beyond itself, each refused
  // The page loaded again, or another address in the same tab, once it has
  // a terminal; false, said, when it got none.
  bool Reload();
  bool Go(const std::string& url);
  // The service worker that registered for the page, once one is active
  // (within 10 s): its script's URL ("" when none), whether it controls the
  // page, and the caches the page's origin keeps.
  struct Worker {
    std::string active;
    bool controlled = false;
    std::vector<std::string> caches;
  };
  Worker ServiceWorker();
  std::vector<std::string> InstallabilityErrors();   // Chromium's ids of them
  // The board's view as a person sees it: each cell's text as it shows,
  // row by row (a number, the marker's "####", "" for an empty cell), the
  // score line and the messages under it; what the view has announced to a
  // screen reader, a line each; the tally's text; the marker's column, which
  // the player takes from (0 when the board shows none); whether the end's
  // panel shows.
  struct Board {
    std::vector<std::string> cells;
    std::string scores;
    std::vector<std::string> messages;
    std::vector<std::string> said;
    std::string tally;
    int column = 0;
    bool ended = false;
  };
  Board ReadBoard();
  // How the board fits its room: its numbers' size (CSS px), whether the
  // room scrolls, how many cells hold more than they show, and the page's
  // width (CSS px: fewer at a larger zoom).
  struct BoardFit {
    double font = 0;
    bool scrolls = false;
    int wider = 0;
    int width = 0;
  };
  BoardFit ReadBoardFit();
  // How the page fits its window, zoomed or not: the view shown, its
  // innerWidth (CSS px: fewer at a larger zoom), the view's text (the
  // terminal's font or the grid's numbers, CSS px), whether the page scrolls
  // across, whether the board's room scrolls in its place and how far down
  // it is scrolled, how many cells' numbers stand past their cells, the
  // grid's lowest cell (CSS px, rounded down); whether the terminal reads
  // its rows to a screen reader, whether the board is hidden from one; the
  // html element's and the body's overscroll-behavior-x; the page's
  // location's protocol; the text of "Ohje".
  struct WindowFit {
    std::string view;
    int width = 0;
    double font = 0;
    bool scrollsAcross = false, boardScrolls = false;
    int boardScrollTop = 0, numbersOut = 0, lowestCell = 0;
    bool terminalReads = false, boardUnreachable = false;
    std::vector<std::string> overscroll;
    std::string protocol, help;
  };
  WindowFit ReadWindow();
  // The view shown ("terminal" or "board"), whether the board's room is
  // hidden, and the text of the control that switches to the other view.
  struct View {
    std::string shown;
    bool boardHidden = false;
    std::string switchText;
  };
  View ReadView();
  // The page's colours as computed: its background, the terminal's theme's,
  // the terminal's rows for a screen reader ("" where it has none), the
  // end's panel's background; the body's overscroll-behavior-x; whether a
  // point of the end's panel hits the panel itself.
  struct Colours {
    std::string page, terminal, readerCopy, ended;
    std::string overscroll;
    bool endedOnTop = false;
  };
  Colours ReadColours();
  // From WatchLongTasks on, the longest task that held the page up (ms; 0
  // when none was long), as Chromium's long tasks tell.
  void WatchLongTasks();
  double LongestTask();
  // A media feature as the page's media queries see it (Chromium):
  // ("prefers-color-scheme", "light"), ("forced-colors", "active").
  void Emulate(const std::string& feature, const std::string& value);
  // The board's table as Chromium's accessibility tree gives it to a screen
  // reader: its name, and each row's cells as "role:name", joined by "|".
  struct Table {
    std::string name;
    std::vector<std::string> rows;
  };
  Table ReadTable();
  // The board's table's rows as a screen reader numbers them, in every
  // engine: each row's cells as "row,column" from their aria-rowindex (the
  // cell's or its row's) and aria-colindex, "" where none, joined by "|".
  std::vector<std::string> ReadTableIndexes();
  // The game the page keeps for the tab: whether it is replaying it, how
  // many reads of keys it holds, its version, and its ticks and takes as the
  // JSON text of their arrays; the text kept ("" when none).
  struct Kept {
    bool replaying = false;
    int count = 0;
    std::string version, ticks, takes;
    std::string record;
  };
  Kept ReadKeptGame();
  void KeepGame(const std::string& record);   // kept as the tab's game, as it is, for the next load
  // What the board says of the game besides its cells: the turn, the tip
  // after a tap outside the column, that Escape has been typed, the last
  // move in words, the instructions, and which of them (and of "result",
  // the result's panel, and "tally-text") are drawn; the last move's marks,
  // "player +14 at 3,5; computer +10 at 3,7", in the cells' order; the cell
  // being taken from while the computer thinks, "3,5"; the result's panel's
  // lines; whether the page's dialog asks, and what; whether any of the
  // page's keys is disabled.
  struct Moves {
    std::string turn, tip, armed, lastMove, instructions;
    std::vector<std::string> shown;
    std::string marks, taking;
    std::string resultText, resultWhy, resultScores, resultTally;
    bool asking = false;
    std::string question;
    bool keysDisabled = false;
    bool Shows(const std::string& id) const;
  };
  Moves ReadMoves();
  void ForgetSaid();   // what the board has announced, cleared: what follows is read alone
  // text kept as the browser's tally, as another tab keeps it; with tell,
  // the storage event that another tab's keeping gives this one.
  void StoreTally(const std::string& text, bool tell);
  std::string StoredTally();   // the tally as the browser keeps it, "" when none
  void HoldDrawing(int ms);    // from now on each write is told drawn ms late
  // The page opened again in another tab of the same browser, which shares
  // its storage, and every call goes to it from now on; false where the
  // browser cannot (WebKit's pages are browsers of their own).
  bool OpenSecondTab();
  void SwitchToTab(int index);   // 0 the first
  // Every node of Chromium's accessibility tree that a screen reader is
  // given, as "role:name".
  std::vector<std::string> AccessibleNames();
  // A finger pressed at one point, drawn to the other and lifted.
  void Swipe(int x1, int y1, int x2, int y2);
  // The page tries to reach the network by fetch, an image and a script: the
  // content policy's directives that refused them.
  std::vector<std::string> TryTheNetwork();
  // What a screen reader is given: the terminal's rows as the accessibility
  // tree holds them, what its live region announces, the page's aria-labels.
  struct Accessible {
    std::vector<std::string> rows;
    std::string live;
    std::vector<std::string> names;
  };
  Accessible ReadAccessibility();
  // The browser console's messages and the uncaught errors, of the page and
  // its worker, since the page opened (WebKit: since it loaded, the page's
  // only).
  std::vector<std::string> Console();
  // From WatchLag on, the page notes how late its timers run (its main
  // thread held up) and the most its JavaScript heap holds; Lag says the
  // most of each so far, {"lag": ms, "heap": bytes, 0 where the browser does
  // not tell}.
  void WatchLag();
  std::string Lag();
  void Screenshot(const std::string& path);   // the window's, a PNG

 protected:
  // What the game writes as one answer (a result and its prompt, a screen
  // and the waiting message after it) may be drawn over a few frames: the
  // screen must stay the same a while.
  bool Settled(const Capture& capture) override;

 private:
  static constexpr int QuietMs = 100;
  std::string Ask(const std::string& request);   // one JSON line each way

  int toDriver = -1;
  int fromDriver = -1;
  int driver = -1;   // the process
  bool phone = false;
  std::string unread;
};

// The page's board view as a person uses it: its screen is what the board
// shows, written out as the game's screen (its cells in their columns, the
// score line, the messages under it), so that the same readers and players
// run on it; a digit is a tap (a click, off a phone) on that row's cell of
// the marker's column, any other key as the page takes it (on a phone,
// Escape is the page's own Esc). The
// board has no cursor: it stands under the last message, where the game's
// is once it waits for a key.
class BoardSession final : public ScreenSession {
 public:
  explicit BoardSession(BrowserSession& page, bool phone) : page(page), phone(phone) {}

  void SendKeys(const std::string& names) override;
  void SendText(const std::string& text) override;
  Capture Read() override;
  // The row's cell of the marker's column, tapped; false when the board
  // shows no marker.
  bool TapCell(int row);

 protected:
  bool Settled(const Capture& capture) override;

 private:
  BrowserSession& page;
  bool phone;
};

// Small parts of the driver's JSON answers.
std::string JsonQuote(const std::string& text);
std::string JsonString(const std::string& json, const std::string& key);
std::vector<std::string> JsonStrings(const std::string& json, const std::string& key);
long long JsonNumber(const std::string& json, const std::string& key);   // -1 when there is none
double JsonReal(const std::string& json, const std::string& key);        // -1 when there is none
bool JsonBool(const std::string& json, const std::string& key);          // false when there is none
