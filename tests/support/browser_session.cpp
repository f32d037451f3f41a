// The browser driver: node running tests/support/web/driver.mjs, spoken to through two pipes.
#include "browser_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include "screen_reader.h"

// An unset variable gives a null pointer, from which no std::string may be made; it becomes the
// empty string, which the fixture takes as a reason to skip.
std::string PageUnderTest() {
  const char* page = std::getenv("LUKURUUTU_PAGE");
  return page != nullptr ? page : "";
}

// The drivers' npm packages: where LUKURUUTU_NODE_MODULES says, or where
// the test command installs them (build-node/ in the work tree).
std::string DriverPackages() {
  const char* packages = std::getenv("LUKURUUTU_NODE_MODULES");
  return packages != nullptr && *packages != '\0' ? packages : LUKURUUTU_DEFAULT_NODE_MODULES;
}

// A variable that is set but empty counts as unset, as for the packages above.
std::string BrowserUnderTest() {
  const char* browser = std::getenv("LUKURUUTU_BROWSER");
  return browser != nullptr && *browser != '\0' ? browser : "chromium";
}

// Looks in the CMake cache in the page's own folder for the exact line of a Debug build. Without a
// cache there, as for a page copied elsewhere, no line is read and the answer is false.
bool PageIsDebugBuild() {
  std::string page = PageUnderTest();
  std::ifstream cache(page.substr(0, page.find_last_of('/') + 1) + "CMakeCache.txt");
  for (std::string line; std::getline(cache, line);)
    if (line == "CMAKE_BUILD_TYPE:STRING=Debug") return true;
  return false;
}

// Starts the driver as a child process, with its standard input and output on two pipes, then has
// it open the page. The constructor returns once the driver has answered that first request, so
// the fields taken from the answer are set before a test uses the session.
BrowserSession::BrowserSession(const std::string& page, int width, int height, const BrowserOptions& options)
    : phone(options.phone) {
  // Named from the driver's side: it reads requests from in and writes answers to out. Index 0 of
  // each is the end to read from, index 1 the end to write to.
  int in[2], out[2];
  // Close-on-exec: a driver started later must not hold this one's input open.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) std::abort();
  driver = fork();
  if (driver == 0) {
    // The copies that dup2 makes do not inherit close-on-exec, so standard input and output stay
    // open in node while the original descriptors go.
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    std::string packages = DriverPackages();
    // A comma-separated list of what to switch off. Without WebAssembly alone it is
    // "no-webassembly," with its comma left at the end; with nothing switched off it is an empty
    // argument, still passed so that the count of arguments stays the same.
    const std::string limits =
        std::string(options.webAssembly ? "" : "no-webassembly,") + (options.javaScript ? "" : "no-javascript");
    execlp("node", "node", LUKURUUTU_BROWSER_DRIVER, packages.c_str(), limits.c_str(), static_cast<char*>(nullptr));
    // Reached only when node could not be started. _exit leaves out the exit handlers and buffered
    // output copied from the test process, and the parent finds out when its read meets the end of
    // the pipe.
    _exit(127);
  }
  // The parent must give up the driver's ends. With out[1] still open here, a read after the
  // driver's death would wait forever instead of reporting the end.
  close(in[0]);
  close(out[1]);
  toDriver = in[1];
  fromDriver = out[0];
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix: an http address goes as a url, anything else as a page.
  const bool served = page.rfind("http://", 0) == 0;
  std::string opened =
      Ask("{\"open\":[" + std::to_string(width) + "," + std::to_string(height) + "]," +
          (served ? "\"url\":" : "\"page\":") + JsonQuote(page) + ",\"phone\":" + (phone ? "true" : "false") +
          (options.view.empty() ? "" : ",\"view\":" + JsonQuote(options.view)) +
          (options.fromAnotherPage ? ",\"fromAnotherPage\":true" : "") + "}");
  loadStarted = static_cast<std::uint64_t>(JsonNumber(opened, "before"));
  loadEnded = static_cast<std::uint64_t>(JsonNumber(opened, "after"));
  // False as well when the open failed: missing numbers read as -1, which matches no real size.
  sizeAsAsked = JsonNumber(opened, "width") == width && JsonNumber(opened, "height") == height;
}

BrowserSession::~BrowserSession() {
  close(toDriver);   // the driver closes the browser at the end of its input
  close(fromDriver);
  int status = 0;
  // Blocks until the driver has exited, so that no browser outlives its session and no dead child
  // is left unreaped.
  waitpid(driver, &status, 0);
}

// Sends one request as a line and waits for one line in answer, so requests and answers pair up by
// order alone. Nearly every method here goes through it. When the pipe fails it returns "", which
// the Json functions read as an object without keys.
std::string BrowserSession::Ask(const std::string& request) {
  std::string line = request + "\n";
  // A pipe may accept only part of a long line, so go on from the first byte not yet sent.
  for (std::size_t sent = 0; sent < line.size();) {
    ssize_t written = write(toDriver, line.data() + sent, line.size() - sent);
    if (written <= 0) return "";
    sent += static_cast<std::size_t>(written);
  }
  for (;;) {
    // Look in what is left over before reading more: one read may end in the middle of a line or
    // run past it. Whatever follows the newline stays in unread for the next call.
    std::size_t end = unread.find('\n');
    if (end != std::string::npos) {
      std::string answer = unread.substr(0, end);
      unread.erase(0, end + 1);
      // An answer without an error key reads as "" and passes. One with an error fails the test
      // but does not stop it, and the answer is still returned.
      EXPECT_EQ(JsonString(answer, "error"), "") << "the driver could not do " << request;
      return answer;
    }
    char buffer[4096];
    ssize_t got = read(fromDriver, buffer, sizeof buffer);
    if (got <= 0) {
      ADD_FAILURE() << "the browser driver ended";
      return "";
    }
    unread.append(buffer, static_cast<std::size_t>(got));
  }
}

void BrowserSession::SendKeys(const std::string& names) {
  static const std::map<std::string, std::string> Browser = {
      {"Up", "ArrowUp"},     {"Down", "ArrowDown"},  {"Left", "ArrowLeft"}, {"Right", "ArrowRight"},
      {"C-c", "Control+c"},  {"C-\\", "Control+\\"}, {"DC", "Delete"},      {"PPage", "PageUp"},
      {"NPage", "PageDown"}, {"BTab", "Shift+Tab"}};
  // On a phone, Escape is tapped on the page's own key, and the question that may follow is
  // answered with yes. ReadMoves comes after the tap because only then can the page be asking;
  // when it is not, the tap alone was enough.
  if (phone && names == "Escape") {
    // The page's Esc asks first during a game; a person who taps it means it.
    TapKey("Esc");
    if (ReadMoves().asking) {
      const Box yes = BoxOf("#confirm-yes");
      Tap(yes.x + yes.width / 2, yes.y + yes.height / 2);
    }
    return;
  }
  auto known = Browser.find(names);
  // A name that is not in the table goes to the driver unchanged.
  Ask("{\"press\":" + JsonQuote(known != Browser.end() ? known->second : names) + "}");
}

// On a phone the digits 1 to 9 are tapped on the page's keys and the rest is typed, in the order
// given. The text "a12b" becomes: type "a", tap 1, tap 2, type "b". A 0 is typed, as it lies
// outside the range.
void BrowserSession::SendText(const std::string& text) {
  if (!phone) {
    Ask("{\"type\":" + JsonQuote(text) + "}");
    return;
  }
  std::string typed;   // what comes before the next key that is tapped
  for (char character : text) {
    if (character < '1' || character > '9') {
      typed += character;
      continue;
    }
    // What was gathered must go out before the tap, or the digit would overtake it.
    if (!typed.empty()) Ask("{\"type\":" + JsonQuote(typed) + "}");
    typed.clear();
    TapKey(std::string(1, character));
  }
  if (!typed.empty()) Ask("{\"type\":" + JsonQuote(typed) + "}");
}

void BrowserSession::Insert(const std::string& text) { Ask("{\"insert\":" + JsonQuote(text) + "}"); }

void BrowserSession::Paste(const std::string& text) { Ask("{\"paste\":" + JsonQuote(text) + "}"); }

namespace {

Capture CaptureOf(const std::string& answer) {
  Capture capture;
  capture.rows = JsonStrings(answer, "rows");
  capture.cursorRow = static_cast<int>(JsonNumber(answer, "cursorRow"));
  capture.cursorColumn = static_cast<int>(JsonNumber(answer, "cursorColumn"));
  return capture;
}

}   // namespace

Capture BrowserSession::Read() { return CaptureOf(Ask("{\"read\":true}")); }

// Has the driver take a second capture, with QuietMs as its settling time, and compares it with
// the caller's. A screen that changed after the first capture is therefore not settled, even if it
// is quiet by now.
bool BrowserSession::Settled(const Capture& capture) {
  const Capture later = CaptureOf(Ask("{\"settle\":" + std::to_string(QuietMs) + "}"));
  return later == capture;
}

// Returns the driver's answer as raw JSON, for the caller to take apart with the Json functions;
// Lag does the same.
std::string BrowserSession::Watch(const std::string& keys, const std::string& text, int screens) {
  return Ask("{\"watch\":" + JsonQuote(keys) + ",\"text\":" + JsonQuote(text) +
             ",\"screens\":" + std::to_string(screens) + "}");
}

void BrowserSession::Drag(int x1, int y1, int x2, int y2) {
  Ask("{\"drag\":[" + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
      std::to_string(y2) + "]}");
}

void BrowserSession::Tap(int x, int y) { Ask("{\"tap\":[" + std::to_string(x) + "," + std::to_string(y) + "]}"); }

void BrowserSession::TapKey(const std::string& name) { Ask("{\"tapKey\":" + JsonQuote(name) + "}"); }

void BrowserSession::Click(int x, int y) { Ask("{\"click\":[" + std::to_string(x) + "," + std::to_string(y) + "]}"); }

BrowserSession::Box BrowserSession::BoxOf(const std::string& selector) {
  const std::string box = Ask("{\"box\":" + JsonQuote(selector) + "}");
  return {static_cast<int>(JsonNumber(box, "x")), static_cast<int>(JsonNumber(box, "y")),
          static_cast<int>(JsonNumber(box, "width")), static_cast<int>(JsonNumber(box, "height")),
          JsonNumber(box, "open") != 0};
}

void BrowserSession::Wheel(int deltaY, int count) {
  Ask("{\"wheel\":[" + std::to_string(deltaY) + "," + std::to_string(count) + "]}");
}

void BrowserSession::Resize(int width, int height) {
  Ask("{\"resize\":[" + std::to_string(width) + "," + std::to_string(height) + "]}");
}

std::string BrowserSession::Status() { return JsonString(Ask("{\"status\":true}"), "status"); }

PageTexts BrowserSession::Texts() {
  const std::string answer = Ask("{\"text\":true}");
  return {JsonString(answer, "text"),      JsonString(answer, "title"), JsonString(answer, "focused"),
          JsonString(answer, "inputMode"), JsonString(answer, "icon"),  JsonString(answer, "colorScheme")};
}

std::vector<std::string> BrowserSession::Refused() { return JsonStrings(Ask("{\"refused\":true}"), "refused"); }

std::vector<std::string> BrowserSession::TryTheNetwork() {
  return JsonStrings(Ask("{\"tryNetwork\":true}"), "refused");
}

BrowserSession::Accessible BrowserSession::ReadAccessibility() {
  const std::string answer = Ask("{\"accessibility\":true}");
  return {JsonStrings(answer, "rows"), JsonString(answer, "live"), JsonStrings(answer, "names")};
}

bool BrowserSession::Reload() { return JsonString(Ask("{\"reload\":true}"), "error").empty(); }

bool BrowserSession::Go(const std::string& url) {
  return JsonString(Ask("{\"goto\":" + JsonQuote(url) + "}"), "error").empty();
}

BrowserSession::Worker BrowserSession::ServiceWorker() {
  const std::string answer = Ask("{\"serviceWorker\":true}");
  // Matches the text exactly as JSON.stringify writes it, without a space after the colon; a false
  // or absent value gives false.
  return {JsonString(answer, "active"), answer.find("\"controlled\":true") != std::string::npos,
          JsonStrings(answer, "caches")};
}

std::vector<std::string> BrowserSession::InstallabilityErrors() {
  return JsonStrings(Ask("{\"installability\":true}"), "errors");
}

// std::to_string writes six decimals, so 1.5 goes out as 1.500000, which is still a valid JSON
// number.
void BrowserSession::Zoom(double factor) { Ask("{\"zoom\":" + std::to_string(factor) + "}"); }

BrowserSession::Board BrowserSession::ReadBoard() {
  const std::string answer = Ask("{\"board\":true}");
  // The values fill the struct by position, so their order must follow its declaration. Several
  // neighbours share a type, and swapping two of those would still compile.
  return {JsonStrings(answer, "cells"), JsonString(answer, "scores"), JsonStrings(answer, "messages"),
          JsonStrings(answer, "said"),  JsonString(answer, "tally"),  static_cast<int>(JsonNumber(answer, "column")),
          JsonBool(answer, "ended")};
}

BrowserSession::WindowFit BrowserSession::ReadWindow() {
  const std::string answer = Ask("{\"window\":true}");
  WindowFit fit;
  fit.view = JsonString(answer, "view");
  fit.width = static_cast<int>(JsonNumber(answer, "width"));
  fit.font = JsonReal(answer, "font");
  fit.scrollsAcross = JsonBool(answer, "scrollsAcross");
  fit.boardScrolls = JsonBool(answer, "boardScrolls");
  fit.boardScrollTop = static_cast<int>(JsonNumber(answer, "boardScrollTop"));
  fit.numbersOut = static_cast<int>(JsonNumber(answer, "numbersOut"));
  fit.lowestCell = static_cast<int>(JsonNumber(answer, "lowestCell"));
  fit.terminalReads = JsonBool(answer, "terminalReads");
  fit.boardUnreachable = JsonBool(answer, "boardUnreachable");
  fit.overscroll = JsonStrings(answer, "overscroll");
  fit.protocol = JsonString(answer, "protocol");
  fit.help = JsonString(answer, "help");
  return fit;
}

BrowserSession::BoardFit BrowserSession::ReadBoardFit() {
  const std::string answer = Ask("{\"boardFit\":true}");
  return {JsonReal(answer, "font"), JsonBool(answer, "scrolls"), static_cast<int>(JsonNumber(answer, "wider")),
          static_cast<int>(JsonNumber(answer, "width"))};
}

BrowserSession::View BrowserSession::ReadView() {
  const std::string answer = Ask("{\"view\":true}");
  return {JsonString(answer, "view"), JsonBool(answer, "boardHidden"), JsonString(answer, "switch")};
}

BrowserSession::Colours BrowserSession::ReadColours() {
  const std::string answer = Ask("{\"colours\":true}");
  return {JsonString(answer, "page"),  JsonString(answer, "terminal"),   JsonString(answer, "readerCopy"),
          JsonString(answer, "ended"), JsonString(answer, "overscroll"), JsonBool(answer, "endedOnTop")};
}

BrowserSession::Kept BrowserSession::ReadKeptGame() {
  const std::string answer = Ask("{\"keptGame\":true}");
  return {JsonBool(answer, "replaying"), static_cast<int>(JsonNumber(answer, "count")),
          JsonString(answer, "version"), JsonString(answer, "ticks"),
          JsonString(answer, "takes"),   JsonString(answer, "record")};
}

// Searches the list taken when ReadMoves was called, not the live page: after a move, read again
// before asking.
bool BrowserSession::Moves::Shows(const std::string& id) const {
  for (const std::string& drawn : shown)
    if (drawn == id) return true;
  return false;
}

BrowserSession::Moves BrowserSession::ReadMoves() {
  const std::string answer = Ask("{\"moves\":true}");
  Moves moves;
  moves.turn = JsonString(answer, "turn");
  moves.tip = JsonString(answer, "tip");
  moves.armed = JsonString(answer, "armed");
  moves.lastMove = JsonString(answer, "lastMove");
  moves.instructions = JsonString(answer, "instructions");
  moves.shown = JsonStrings(answer, "shown");
  moves.marks = JsonString(answer, "marks");
  moves.taking = JsonString(answer, "taking");
  moves.resultText = JsonString(answer, "resultText");
  moves.resultWhy = JsonString(answer, "resultWhy");
  moves.resultScores = JsonString(answer, "resultScores");
  moves.resultTally = JsonString(answer, "resultTally");
  moves.asking = JsonBool(answer, "asking");
  moves.question = JsonString(answer, "question");
  moves.keysDisabled = JsonBool(answer, "keysDisabled");
  return moves;
}

void BrowserSession::ForgetSaid() { Ask("{\"forgetSaid\":true}"); }

void BrowserSession::StoreTally(const std::string& text, bool tell) {
  // Each branch closes the object itself; tell is left out of the request altogether when false.
  Ask("{\"storeTally\":" + JsonQuote(text) + (tell ? ",\"tell\":true}" : "}"));
}

std::string BrowserSession::StoredTally() { return JsonString(Ask("{\"storedTally\":true}"), "stored"); }

void BrowserSession::HoldDrawing(int ms) { Ask("{\"holdDrawing\":" + std::to_string(ms) + "}"); }

bool BrowserSession::OpenSecondTab() { return JsonBool(Ask("{\"secondTab\":true}"), "opened"); }

void BrowserSession::SwitchToTab(int index) { Ask("{\"tab\":" + std::to_string(index) + "}"); }

void BrowserSession::KeepGame(const std::string& record) { Ask("{\"keepGame\":" + JsonQuote(record) + "}"); }

void BrowserSession::WatchLongTasks() { Ask("{\"watchLongTasks\":true}"); }

double BrowserSession::LongestTask() { return JsonReal(Ask("{\"longestTask\":true}"), "ms"); }

void BrowserSession::Emulate(const std::string& feature, const std::string& value) {
  Ask("{\"emulate\":[" + JsonQuote(feature) + "," + JsonQuote(value) + "]}");
}

BrowserSession::Table BrowserSession::ReadTable() {
  const std::string answer = Ask("{\"table\":true}");
  return {JsonString(answer, "name"), JsonStrings(answer, "rows")};
}

std::vector<std::string> BrowserSession::AccessibleNames() {
  return JsonStrings(Ask("{\"accessibleNames\":true}"), "names");
}

void BrowserSession::Swipe(int x1, int y1, int x2, int y2) {
  Ask("{\"swipe\":[" + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
      std::to_string(y2) + "]}");
}

std::vector<std::string> BrowserSession::ReadTableIndexes() {
  return JsonStrings(Ask("{\"tableIndexes\":true}"), "rows");
}

void BrowserSession::WatchLag() { Ask("{\"watchLag\":true}"); }

std::string BrowserSession::Lag() { return Ask("{\"lag\":true}"); }

std::vector<std::string> BrowserSession::Console() { return JsonStrings(Ask("{\"console\":true}"), "messages"); }

void BrowserSession::Screenshot(const std::string& path) { Ask("{\"screenshot\":" + JsonQuote(path) + "}"); }

// Makes text into a JSON string, escaping quotes, backslashes and newlines; say "hi" becomes "say
// \"hi\"". The newline matters to Ask as well, whose requests end at the first one.
std::string JsonQuote(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\n') {
      quoted += "\\n";   // one request a line
      continue;
    }
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

namespace {

// The string that starts at json[at] (its opening quote), unescaped; at is
// left past its closing quote. JSON.stringify writes text beyond ASCII as it
// is, and escapes only quotes, backslashes and control characters.
std::string StringAt(const std::string& json, std::size_t& at) {
  std::string text;
  for (++at; at < json.size() && json[at] != '"'; ++at) {
    char c = json[at];
    if (c != '\\') {
      text += c;
      continue;
    }
    // Step from the backslash to the character it escapes. Quotes and backslashes stand for
    // themselves, which is the last case below.
    c = json[++at];
    if (c == 'u') {
      text += static_cast<char>(std::stoi(json.substr(at + 1, 4), nullptr, 16));   // a control character
      at += 4;
    } else {
      text += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == 'b' ? '\b' : c == 'f' ? '\f' : c;
    }
  }
  ++at;
  return text;
}

// Where the value of key starts, or npos.
std::size_t ValueOf(const std::string& json, const std::string& key) {
  // Finds the first place where the quoted key is followed by a colon. Text inside a string value
  // cannot match, as its quotes are written with a backslash before them. The 3 covers the key's
  // two quotes and the colon: in {"rows":[ the key is found at 1 and its value at 1 + 4 + 3 = 8.
  std::size_t at = json.find(JsonQuote(key) + ":");
  return at == std::string::npos ? at : at + key.size() + 3;
}

}   // namespace

std::string JsonString(const std::string& json, const std::string& key) {
  std::size_t at = ValueOf(json, key);
  // A missing key and a value that is not a string, such as null, both give "", so callers cannot
  // tell these from an empty text.
  if (at == std::string::npos || json[at] != '"') return "";
  return StringAt(json, at);
}

std::vector<std::string> JsonStrings(const std::string& json, const std::string& key) {
  std::vector<std::string> strings;
  std::size_t at = ValueOf(json, key);
  if (at == std::string::npos || json[at] != '[') return strings;
  // Reads a flat array of strings. StringAt leaves at past the closing quote, so a ] inside a
  // string does not end the array; only one between strings does.
  for (++at; at < json.size() && json[at] != ']';) {
    if (json[at] == '"')
      strings.push_back(StringAt(json, at));
    else
      ++at;   // a comma
  }
  return strings;
}

// Gives -1 for a missing key, but 0 for a value that does not start as a number, such as null. A
// fraction is cut off: 12.7 reads as 12. Use JsonReal where the decimals count.
long long JsonNumber(const std::string& json, const std::string& key) {
  std::size_t at = ValueOf(json, key);
  return at == std::string::npos ? -1 : std::atoll(json.c_str() + at);
}

double JsonReal(const std::string& json, const std::string& key) {
  std::size_t at = ValueOf(json, key);
  return at == std::string::npos ? -1 : std::strtod(json.c_str() + at, nullptr);
}

bool JsonBool(const std::string& json, const std::string& key) {
  std::size_t at = ValueOf(json, key);
  // Only a literal true counts; false, null and a missing key all give false.
  return at != std::string::npos && json.compare(at, 4, "true") == 0;
}

void BoardSession::SendKeys(const std::string& names) { page.SendKeys(names); }

// Plays a digit by tapping that row's cell in the marker's column, so '3' taps row 3. Any other
// character goes to the page as a key of its own, one at a time and in order.
void BoardSession::SendText(const std::string& text) {
  for (char character : text) {
    if (character >= '1' && character <= '9') {
      EXPECT_TRUE(TapCell(character - '0')) << "no marker on the board to tap beside";
    } else {
      page.SendKeys(std::string(1, character));
    }
  }
}

bool BoardSession::TapCell(int row) {
  const BrowserSession::Board board = page.ReadBoard();
  // Once the game has ended there is nothing to tap: a person stops.
  if (board.ended) return true;
  // Column 0 means that the board shows no marker, so there is no column to choose a cell from.
  if (board.column == 0) return false;
  // nth-child counts from 1, and the + 1 passes over the first cell of each row: column 4 is the
  // fifth td or th in its row.
  const BrowserSession::Box cell = page.BoxOf("#grid tbody tr:nth-child(" + std::to_string(row) + ") td:nth-child(" +
                                              std::to_string(board.column + 1) + ")");
  if (phone)
    page.Tap(cell.x + cell.width / 2, cell.y + cell.height / 2);
  else
    page.Click(cell.x + cell.width / 2, cell.y + cell.height / 2);
  return true;
}

// The board written out as the game's screen, by the screen reader's own
// layout; the cursor under the last message, and the screen as tall as the
// game's (27 lines) at the least.
Capture BoardSession::Read() {
  const BrowserSession::Board board = page.ReadBoard();
  std::vector<std::string> screen = ScreenOf(board.cells, board.scores, board.messages);
  // Taken before the padding below, so that the cursor follows the last written line: 20 lines put
  // it on 21, though the screen returned has 27.
  const int cursor = static_cast<int>(screen.size()) + 1;
  if (screen.size() < 27) screen.resize(27);
  return {screen, cursor, 1};
}

// Compares two readings 100 ms apart. The board is read afresh and laid out again, so any change
// to its cells, scores or messages counts as unsettled.
bool BoardSession::Settled(const Capture& capture) {
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return Read() == capture;
}
