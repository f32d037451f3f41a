// The fixture of the browser tests and what they share: the page opened in
// a window of a given size (a desktop's or a phone's), in either of its
// views; the page's own lines; the boxes of what it shows, measured against
// the window and each other. The tests skip without LUKURUUTU_PAGE.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "browser_session.h"
#include "game_fixture.h"
#include "game_player.h"

// The page's line at the end says what happened; "Pelaa uudelleen" beside
// it is the way to a new game.
inline constexpr char Ended[] = "Peli on päättynyt.";
inline constexpr char OutOfMemory[] = "Peli pysähtyi, koska muisti loppui.";
inline constexpr char Fault[] = "Peli pysähtyi virheeseen.";
inline constexpr char CannotStart[] = "Selain ei pystynyt käynnistämään peliä.";

// A desktop window; a tall one leaves the terminal rows to spare under the
// game's 27, for messages that stack up.
inline constexpr int DesktopWidth = 1280;
inline constexpr int DesktopHeight = 720;
inline constexpr int TallHeight = 1400;
inline constexpr int ReportHeight = 2000;   // the out-of-memory report under the screen, at its longest

// The phones the page is tried on: a common Android phone held upright, and
// a wide one turned on its side.
struct Viewport {
  int width, height;
};
inline constexpr Viewport Phones[] = {{360, 780}, {844, 390}};

// Whether box lies wholly inside a window of width x height.
bool Inside(const BrowserSession::Box& box, int width, int height);
// Whether inner lies wholly inside outer.
bool Within(const BrowserSession::Box& inner, const BrowserSession::Box& outer);
bool Overlap(const BrowserSession::Box& a, const BrowserSession::Box& b);

// Milliseconds since the epoch, the clock the page deals from.
std::uint64_t WallClock();

// The score line as the game writes it.
std::string ScoreLineOf(const Shown& shown);

// How many results a tally's text counts: "Voitot 1 · Tasapelit 0 · Häviöt 2";
// -1 when it is not a tally.
int TallyCount(const std::string& tally);

// A file that the web build leaves beside the page under test: another
// build of it, or its hosting folder.
std::string BesideThePage(const std::string& name);

// Takes the legal move that the screen shows, and waits for the reply.
void PlayAMove(BrowserSession& browser);

class Browser : public GameStateTest {
 protected:
  void SetUp() override;

  // Opens page in a window of width x height, started as options say.
  BrowserSession& Open(int width = DesktopWidth, int height = DesktopHeight, const std::string& page = PageUnderTest(),
                       const BrowserOptions& options = {});

  // Opens the page in a window of width x height, a phone's if phone, in
  // the view named ("" for the one the page chooses), with the board
  // played by its own session; false, said, when the browser cannot make a
  // window that small (WebKit's).
  bool OpenWindow(int width, int height, bool phone, const std::string& view = "terminal");
  bool OpenBoard(int width, int height, bool phone, const std::string& view = "board") {
    return OpenWindow(width, height, phone, view);
  }

  // A whole game on screen, to its result and on to the next deal, and the
  // end, with nothing in the browser's console.
  void PlayAWholeGame(ScreenSession& screen);

  // The rows under the score line that show text.
  int RowsShowing(const std::string& text);

  // A click (a tap, on a phone) in the middle of what selector selects.
  void Press(const std::string& selector, bool phone = false);

  // What the board's view has announced to a screen reader, a line each.
  std::string Said();
  bool HasSaid(const std::string& text) { return Said().find(text) != std::string::npos; }

  // The tally's text, under the board.
  std::string Tally();

  std::unique_ptr<BrowserSession> browser;
  std::unique_ptr<BoardSession> board;
};
