// The built program on a real terminal (tmux) and on pipes: the first screen
// and its wrapping, the key handling that only a terminal shows, and the
// terminal's mode given back at every kind of end.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "game/deal.h"
#include "game/game_state.h"
#include "game_fixture.h"
#include "tmux_session.h"

namespace {

const std::string Binary = LUKURUUTU_BINARY;
const std::string Line1 = "Ota numero joltain riviltä, siltä sarakkeelta millä #### laatta on.";
const std::string Line2 = "Paina numeronäppäimiä 1-9 valitaksesi rivin. Kone valitsee sitten numeron joltain";
const std::string Hint = "Paina numeronäppäimiä 1 - 9.";

std::uint32_t MonotonicNow() { return MonotonicMilliseconds(); }

// A folder for one test's files, removed afterwards.
struct Scratch {
  Scratch() {
    char pattern[] = "/tmp/lukuruutu-test-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~Scratch() { Shell("rm -rf '" + path + "'"); }
  std::string Read(const std::string& name) const {
    std::ifstream file(path + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

bool ScoreLineShown(const std::vector<std::string>& screen) {
  for (const std::string& row : screen)
    if (row.rfind("Koneen pisteet: ", 0) == 0) return true;
  return false;
}

// The first screen, on a window wide enough for every line: the layout, the
// cursor below the scores, auto-wrap off while the game runs, and the deal
// the generator gives for the clock's count at the deal.
TEST(Terminal, FirstScreenIsTheDealOfTheMonotonicClock) {
  std::uint32_t before = MonotonicNow();
  TmuxSession tmux(Binary, 82, 25);
  ASSERT_TRUE(tmux.WaitFor(ScoreLineShown));
  std::uint32_t after = MonotonicNow();
  std::vector<std::string> screen = tmux.Screen();
  EXPECT_EQ(screen[0], Line1);
  EXPECT_EQ(screen[1], Line2);
  EXPECT_EQ(screen[2], "sarakkeelta.");
  EXPECT_EQ(screen[3], "            1     2     3     4     5     6     7     8     9");
  EXPECT_EQ(screen[4], "       " + std::string(54, '_'));
  for (int line = 7; line <= 23; line += 2) EXPECT_EQ(screen[line - 1], "      !");
  EXPECT_EQ(screen[23], "Koneen pisteet: 0 Pelaajan pisteet: 0");
  EXPECT_EQ(screen[24], "");
  EXPECT_EQ(tmux.CursorRow(), 25);
  EXPECT_EQ(tmux.CursorColumn(), 1);
  EXPECT_FALSE(tmux.AutoWrap());

  Grid shown{};
  ASSERT_TRUE(ReadGrid(screen, shown));
  bool found = false;
  for (std::uint32_t ticks = before; ticks <= after && !found; ++ticks) {
    FixTickCount(ticks);
    NewGame();
    found = std::equal(Board.cells, Board.cells + 81, shown.cells);
  }
  EXPECT_TRUE(found) << "no tick count from " << before << " to " << after << " deals this grid";
}

// Instruction line 2 has 81 characters: on 80 columns its "n" stands alone,
// on 81 the row after it stays empty; the 25th row scrolls line 1 away.
TEST(Terminal, NarrowTerminalsWrapAfterTheLastColumn) {
  for (int width : {80, 81}) {
    TmuxSession tmux(Binary, width, 25);
    ASSERT_TRUE(tmux.WaitFor(ScoreLineShown)) << width;
    std::vector<std::string> screen = tmux.Screen();
    EXPECT_EQ(screen[0], width == 80 ? Line2.substr(0, Line2.size() - 1) : Line2) << width;
    EXPECT_EQ(screen[1], width == 80 ? "n" : "") << width;
    EXPECT_EQ(screen[2], "sarakkeelta.") << width;
    EXPECT_EQ(screen[23], "Koneen pisteet: 0 Pelaajan pisteet: 0") << width;
    EXPECT_EQ(screen[24], "") << width;
    EXPECT_EQ(tmux.CursorRow(), 25) << width;
    EXPECT_EQ(tmux.CursorColumn(), 1) << width;
  }
}

// A game in a shell that notes the terminal's mode before and after it, the
// program's process id and its exit status.
class TerminalEnd : public testing::Test {
 protected:
  TerminalEnd()
      : tmux("ulimit -c 0; trap : QUIT; stty -g > " + scratch.File("before") + "; sh -c 'echo $$ > " + scratch.File("pid") +
                 "; exec " + Binary + "'; echo $? > " + scratch.File("status") + "; stty -g > " +
                 scratch.File("after") + "; sleep 600",
             82, 30) {
    EXPECT_TRUE(tmux.WaitFor(ScoreLineShown));
  }

  std::string Pid() {
    std::string pid = scratch.Read("pid");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    return pid;
  }

  // Waits for the program to end; its exit status as the shell saw it.
  int Status() {
    for (int i = 0; i < 500 && scratch.Read("after").empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string status = scratch.Read("status");
    return status.empty() ? -1 : std::stoi(status);
  }

  // The mode as it is now, read from outside.
  std::string ModeNow() { return Shell("stty -g -F " + tmux.Tty()); }

  // Ends the turn: Escape, then digits until one names a legal row.
  void QuitWithALegalMove() {
    tmux.SendKeys("Escape");
    tmux.SendText("123456789");
  }

  Scratch scratch;
  TmuxSession tmux;
};

TEST_F(TerminalEnd, NormalEndRestoresTheModeAndCtrlCIsAKey) {
  EXPECT_NE(ModeNow(), scratch.Read("before"));   // raw while the game runs
  tmux.SendKeys("C-c");
  ASSERT_TRUE(tmux.WaitFor([](const auto& screen) { return screen[24] == Hint; }));
  tmux.SendKeys("C-z");
  ASSERT_TRUE(tmux.WaitFor([](const auto& screen) { return screen[25] == Hint; }));
  QuitWithALegalMove();
  EXPECT_EQ(Status(), 0);
  EXPECT_EQ(scratch.Read("after"), scratch.Read("before"));
  EXPECT_TRUE(tmux.AutoWrap());
  EXPECT_EQ(tmux.Screen()[23], "Koneen pisteet: 0 Pelaajan pisteet: 0");   // not redrawn, not cleared
}

TEST_F(TerminalEnd, CtrlBackslashEndsAtOnce) {
  tmux.SendKeys("-H 1c");   // Ctrl+backslash
  EXPECT_EQ(Status(), 128 + SIGQUIT);
  EXPECT_EQ(scratch.Read("after"), scratch.Read("before"));
  EXPECT_TRUE(tmux.AutoWrap());
}

class TerminalSignal : public TerminalEnd, public testing::WithParamInterface<int> {};

TEST_P(TerminalSignal, SignalFromOutsideRestoresThenEnds) {
  Shell("kill -" + std::to_string(GetParam()) + " " + Pid());
  EXPECT_EQ(Status(), 128 + GetParam());
  EXPECT_EQ(scratch.Read("after"), scratch.Read("before"));
  EXPECT_TRUE(tmux.AutoWrap());
}

INSTANTIATE_TEST_SUITE_P(, TerminalSignal, testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// A stop from outside gives the terminal back while stopped; on continuing
// the game takes it again and plays on.
TEST_F(TerminalEnd, StopAndContinue) {
  std::string raw = ModeNow();
  Shell("kill -TSTP " + Pid());
  bool restored = false;
  for (int i = 0; i < 100 && !restored; ++i) {
    restored = ModeNow() == scratch.Read("before");
    if (!restored) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(restored);
  EXPECT_TRUE(tmux.AutoWrap());
  Shell("kill -CONT " + Pid());
  bool rawAgain = false;
  for (int i = 0; i < 100 && !rawAgain; ++i) {
    rawAgain = ModeNow() == raw && !tmux.AutoWrap();
    if (!rawAgain) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(rawAgain);
  tmux.SendKeys("x");
  EXPECT_TRUE(tmux.WaitFor([](const auto& screen) { return screen[24] == Hint; }));
  QuitWithALegalMove();
  EXPECT_EQ(Status(), 0);
  EXPECT_EQ(scratch.Read("after"), scratch.Read("before"));
}

// The width is read again after a resize: the next screen wraps for the new
// width (the game redraws after the computer's reply).
TEST(Terminal, ResizeChangesWhereTheNextScreenWraps) {
  TmuxSession tmux(Binary, 82, 25);
  ASSERT_TRUE(tmux.WaitFor(ScoreLineShown));
  const std::vector<std::string> dealt = tmux.Screen();
  // tmux re-wraps what is on the screen itself; only a changed grid shows
  // that the game has drawn a screen of its own for the new width.
  tmux.Tmux("resize-window -t game -x 80 -y 25");
  tmux.SendText("123456789");   // the first legal row moves; the rest wait as keys
  auto redrawn = [&](const std::vector<std::string>& screen) {
    if (screen.size() < 25 || screen[23].rfind("Koneen pisteet: ", 0) != 0) return false;
    for (int line = 5; line <= 21; line += 2)
      if (screen[static_cast<std::size_t>(line)].find("    ") != std::string::npos &&
          std::count(dealt.begin(), dealt.end(), screen[static_cast<std::size_t>(line)]) == 0)
        return true;
    return false;
  };
  ASSERT_TRUE(tmux.WaitFor(redrawn));
  std::vector<std::string> screen = tmux.Screen();
  EXPECT_EQ(screen[0], Line2.substr(0, Line2.size() - 1));
  EXPECT_EQ(screen[1], "n");
  EXPECT_EQ(screen[2], "sarakkeelta.");
}

// Keys from a pipe, screen on the terminal: the end of input still gives the
// terminal its auto-wrap back.
TEST(Terminal, EndOfPipedInputRestoresTheTerminal) {
  Scratch scratch;
  TmuxSession tmux("printf x | " + Binary + "; echo $? > " + scratch.File("status") + "; sleep 600", 82, 30);
  for (int i = 0; i < 250 && scratch.Read("status").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(scratch.Read("status"), "2\n");
  EXPECT_TRUE(tmux.AutoWrap());
  EXPECT_EQ(tmux.Screen()[24], Hint);
}

// Runs the program on pipes; its exit status.
int RunPiped(const std::string& input, const Scratch& scratch) {
  std::ofstream(scratch.File("input")) << input;
  int status = std::system(("timeout 20 " + Binary + " < " + scratch.File("input") + " > " +
                            scratch.File("output") + " 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Pipes, EndOfInputEndsAtOnceWithStatusTwo) {
  Scratch scratch;
  EXPECT_EQ(RunPiped("", scratch), 2);
  std::string output = scratch.Read("output");
  EXPECT_NE(output.find("Koneen pisteet: 0 Pelaajan pisteet: 0\r\n"), std::string::npos);
  EXPECT_EQ(output.find("\x1b[?7"), std::string::npos);   // no terminal, no terminal modes
  // Keys run out in the middle of the game: hints for each, then the end.
  EXPECT_EQ(RunPiped("xyz", scratch), 2);
  output = scratch.Read("output");
  std::size_t hints = 0;
  for (std::size_t at = 0; (at = output.find("1 - 9.", at)) != std::string::npos; ++at) ++hints;
  EXPECT_EQ(hints, 3u);
}

// A reader that goes away ends the program at once, by SIGPIPE, instead of
// leaving it writing into nothing.
TEST(Pipes, ClosedOutputEndsTheProgram) {
  Scratch scratch;
  Shell("sh -c 'yes x | (timeout 20 " + Binary + "; echo $? > " + scratch.File("status") +
        ") | head -c 10 > /dev/null'");
  EXPECT_EQ(scratch.Read("status"), std::to_string(128 + SIGPIPE) + "\n");
}

TEST(Pipes, ScriptedGameEndsAfterEscapeAndALegalMove) {
  Scratch scratch;
  EXPECT_EQ(RunPiped("\x1b" "123456789", scratch), 0);
  EXPECT_EQ(scratch.Read("output").find("Odota"), std::string::npos);   // no reply after the quit
}

}  // namespace
