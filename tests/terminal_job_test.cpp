// Job control while the game plays (the rule of the three terminal test
// files is in terminal_end_test.cpp's header): a stop from outside, or for
// touching the terminal from the background, gives the terminal back until
// the game is continued; a continue takes it again and draws the screen
// anew; a shell's bg runs the game without drawing or reading, its fg brings
// it back, its kill %1 ends a stopped game; a second stop and a third are
// as the first; a game started in the background waits for the
// foreground.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "game/deal.h"
#include "game/game_state.h"
#include "game/tick_count.h"
#include "game_fixture.h"
#include "screen/board_screen.h"
#include "screen_reader.h"
#include "terminal_games.h"
#include "texts.h"
#include "tmux_session.h"

namespace {

using namespace std::chrono_literals;

const std::string Binary = ProgramUnderTest();

// A game that leads its own session, as a terminal window's or a tmux
// pane's own command does, is in an orphaned process group, which the
// kernel never stops: a stop from outside leaves it playing, in its own
// mode, answering keys as they come.
TEST(SessionLeader, StopFromOutsideLeavesItPlayingInItsMode) {
  std::string slave;
  const int master = OpenPty(slave);
  const pid_t game = fork();
  if (game == 0) {
    setsid();   // the pty, opened first, becomes the game's controlling terminal
    const int terminal = open(slave.c_str(), O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(terminal, fd);
    execl("/bin/sh", "sh", "-c", ("exec " + Binary).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::string output;
  auto shows = [&](const std::string& text) {
    return Eventually([&] {
      char buffer[4096];
      for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) output.append(buffer, got);
      return output.find(text) != std::string::npos;
    });
  };
  ASSERT_TRUE(shows("Koneen pisteet: 0 Pelaajan pisteet: 0"));
  kill(game, SIGTSTP);
  std::this_thread::sleep_for(300ms);
  termios mode{};
  tcgetattr(master, &mode);
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), 0u) << "the terminal was left in the shell's mode";
  output.clear();
  (void)!write(master, "x", 1);
  EXPECT_TRUE(shows(texts::Hint)) << "a key typed after the stop was not answered";
  kill(game, SIGKILL);
  waitpid(game, nullptr, 0);
  close(master);
}

// The same under tmux, the game its pane's own command.
TEST_F(InTmux, PanesOwnGameStoppedFromOutsidePlaysOn) {
  Scratch scratch;
  Start("echo $$ > " + scratch.File("pid") + "; exec " + Binary, 82, 30);
  ASSERT_TRUE(tmux->WaitFor(ScoreLineShown));
  kill(static_cast<pid_t>(scratch.AwaitNumber("pid")), SIGTSTP);
  std::this_thread::sleep_for(300ms);
  tmux->SendKeys("x");
  EXPECT_TRUE(tmux->WaitFor([](const Capture& screen) { return ShowsUnderTheScores(screen, texts::Hint); }))
      << "a key typed after the stop was not answered";
  EXPECT_FALSE(tmux->AutoWrap());
}

// A stop from outside gives the terminal back while stopped; on continuing
// the game takes it again and plays on. (The game in a group of its own under
// a leader in its session, as a shell's job is: a group that can be stopped.)
TEST(StopFromOutside, GivesTheTerminalBackUntilContinued) {
  PtyGame game("exec " + Binary);
  ASSERT_TRUE(game.Dealt());
  kill(game.pid, SIGTSTP);
  ASSERT_TRUE(game.Stopped());
  EXPECT_TRUE(game.ModeAsFound());
  EXPECT_TRUE(game.AutoWrapOnAtLast());
  kill(game.pid, SIGCONT);
  EXPECT_TRUE(Eventually([&] { return !game.ModeAsFound() && !game.AutoWrapOnAtLast(); }))
      << "the continued game did not take the terminal again";
  game.Type("x");
  EXPECT_TRUE(game.Shows(texts::Hint));
  game.Type(
      "\x1b"
      "123456789");
  std::optional<int> status = game.Ended();
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_TRUE(game.ModeAsFound());
}

// The screen may be lost while the game is stopped: the continue draws it
// again, whole.
TEST(StopFromOutside, ContinueDrawsTheScreenAgain) {
  PtyGame game("exec " + Binary);
  ASSERT_TRUE(game.Dealt());
  kill(game.pid, SIGTSTP);
  ASSERT_TRUE(game.Stopped());
  const std::size_t before = game.Output().size();
  kill(game.pid, SIGCONT);
  EXPECT_TRUE(Eventually([&] {
    const std::string& output = game.Output();
    const std::size_t clear = output.find("\x1b[H\x1b[2J", before);
    return clear != std::string::npos &&
           output.find("Koneen pisteet: 0 Pelaajan pisteet: 0", clear) != std::string::npos;
  })) << "the screen was not drawn again";
  game.Type(
      "\x1b"
      "123456789");
  std::optional<int> status = game.Ended();
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// bash's kill %1 sends TERM and then CONT to a stopped job: the game must end
// then, not stop itself again for touching the terminal from the background.
TEST_F(InShell, StoppedGameEndsOnKillPercent) {
  StartShell("bash --norc --noprofile -i");
  ASSERT_TRUE(RunGame());
  Shell("kill -TSTP " + Pid());
  ASSERT_TRUE(Eventually([&] { return GameStopped(); }));
  // bash sends the CONT only to a job it knows is stopped: it learns that
  // on its own time, and says so when asked.
  ASSERT_TRUE(Eventually([&] { return Run("jobs") && ScreenText().find("Stopped") != std::string::npos; }));
  ASSERT_TRUE(Run("kill %1"));
  EXPECT_TRUE(Eventually([&] { return !GameRunning(); }, std::chrono::seconds(3)))
      << "the game is still there, state " << Shell("ps -o stat= -p " + Pid()) << ScreenText();
  if (GameRunning()) Shell("kill -KILL " + Pid());
}

// bg continues a stopped game in the background: it draws nothing over the
// shell. fg brings it back: it draws its screen again at once, before any key.
TEST_F(InShell, BackgroundDrawsNothingAndForegroundDrawsAgain) {
  StartShell("bash --norc --noprofile -i");
  ASSERT_TRUE(RunGame());
  Shell("kill -TSTP " + Pid());
  ASSERT_TRUE(Eventually([&] { return GameStopped(); }));
  ASSERT_TRUE(Eventually([&] { return Run("jobs") && ScreenText().find("Stopped") != std::string::npos; }));
  ASSERT_TRUE(Run("clear"));
  ASSERT_TRUE(Run("bg"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(GameRunning());
  EXPECT_EQ(ScreenText().find("Koneen pisteet"), std::string::npos) << "drawn over the shell:\n" << ScreenText();
  Type("fg");
  std::optional<Capture> shown = tmux->WaitFor(ScoreLineShown, std::chrono::seconds(3));
  ASSERT_TRUE(shown) << "not drawn again after fg:\n" << ScreenText();
  EXPECT_EQ(shown->rows[0], texts::Instruction1);
  EXPECT_EQ(shown->cursorRow, ScoreLine + 1);
  tmux->SendKeys("Escape");
  tmux->SendText("123456789");
  EXPECT_TRUE(Eventually([&] { return !GameRunning(); }));
}

// In the background the game leaves the input alone: a line typed for the
// shell's foreground command is that command's, and the game, which never
// looks at it, runs on rather than stop for reading the terminal; fg brings
// it back as before.
TEST_F(InShell, BackgroundLeavesTheInputToTheForeground) {
  StartShell("bash --norc --noprofile -i");
  ASSERT_TRUE(RunGame());
  Shell("kill -TSTP " + Pid());
  ASSERT_TRUE(Eventually([&] { return GameStopped(); }));
  ASSERT_TRUE(Eventually([&] { return Run("jobs") && ScreenText().find("Stopped") != std::string::npos; }));
  ASSERT_TRUE(Run("bg"));
  // The line waits in the terminal's queue while sleep runs: long enough for
  // the game's look at the foreground, every tenth of a second, to pass it.
  Type("sleep 1; IFS= read -r line; echo \"read:$line.\"");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Type("for the shell");
  ASSERT_TRUE(Done("read:for the shell.")) << ScreenText();
  EXPECT_TRUE(GameRunning());
  EXPECT_FALSE(GameStopped()) << "stopped for reading the terminal from the background";
  Type("fg");
  ASSERT_TRUE(tmux->WaitFor(ScoreLineShown, std::chrono::seconds(3))) << ScreenText();
  tmux->SendKeys("Escape");
  tmux->SendText("123456789");
  EXPECT_TRUE(Eventually([&] { return !GameRunning(); }));
}

// Stopped during the computer's search and brought back with fg, the game
// draws its screen again at once, while the search goes on: the waiting text
// below the grid, the computer's reply still to come. The stop is sent once
// the waiting text shows and must find it still there, or the move is played
// out and the next one tried; the redraw is read from the pane's output, as
// the rest of the search may take less time than a look at the screen.
TEST_F(InShell, ForegroundDuringTheSearchDrawsAgainAtOnce) {
  auto thinking = [](const Capture& screen) { return ShowsUnderTheScores(screen, texts::Waiting); };
  auto replied = [&](const Capture& screen) { return ScoreLineShown(screen) && !thinking(screen); };
  StartShell("bash --norc --noprofile -i");
  std::optional<Capture> shown = RunGame();
  ASSERT_TRUE(shown);
  const pid_t game = scratch.AwaitNumber("pid");
  bool stoppedInTheSearch = false;
  for (int attempt = 0; attempt < 5 && !stoppedInTheSearch; ++attempt) {
    tmux->SendText(std::to_string(LegalRow(shown->rows)));
    ASSERT_TRUE(tmux->WaitFor(thinking));
    kill(game, SIGTSTP);
    ASSERT_TRUE(Eventually([&] { return GameStopped(); }));
    stoppedInTheSearch = thinking(tmux->Read());
    if (!stoppedInTheSearch) {   // the reply came before the stop: play it out
      Type("fg");
      shown = tmux->WaitFor(replied);
      ASSERT_TRUE(shown);
    }
  }
  ASSERT_TRUE(stoppedInTheSearch) << "every reply came before the stop";
  ASSERT_TRUE(Run("clear"));
  tmux->Tmux("pipe-pane -t game 'cat > " + scratch.File("output") + "'");
  Type("fg");
  // The reply's own drawing erases the waiting text; a redraw left until the
  // search ends never writes it.
  ASSERT_TRUE(tmux->WaitFor(replied));
  EXPECT_TRUE(Eventually([&] { return scratch.Read("output").find(texts::Waiting) != std::string::npos; }, 2s))
      << "not drawn again during the search";
  tmux->SendKeys("Escape");
  tmux->SendText("123456789");
  EXPECT_TRUE(Eventually([&] { return !GameRunning(); }));
}

// Started in the background, the game touches neither the terminal nor the
// screen until it is brought to the foreground, and so saves the mode the
// terminal has then, not the one it had while the game started (a shell's
// line editor's, here set by stty). Two guards see to it, and each case
// leans on one: the game waits, stopped, until fg, and deals only then; with
// SIGTTIN ignored it cannot wait, and then only its refusal to touch the mode
// from the background keeps the editor's mode out of what it saves.
struct BackgroundStart {
  const char* name;
  const char* prefix;   // shell words before the game's command
};

void PrintTo(const BackgroundStart& start, std::ostream* out) { *out << start.name; }

class StartedInTheBackground : public InTmux, public testing::WithParamInterface<BackgroundStart> {};

TEST_P(StartedInTheBackground, SavesTheModeOfTheForeground) {
  Scratch scratch;
  std::ofstream(scratch.File("script")) << "stty -g > before\n"
                                        << "stty -echo -icanon\n"
                                        << "stty -g > editor\n"
                                        << GetParam().prefix << Binary << " &\n"
                                        << "sleep 0.5\n"
                                        << "stty -g > during\n"
                                        << "while [ ! -e go ]; do sleep 0.05; done\n"
                                        << "stty \"$(cat before)\"\n"
                                        << "fg\n"
                                        << "stty -g > after\n"
                                        << "sleep 600\n";
  Start("cd " + scratch.File("") + " && sh -m script", 82, 30);   // -m: with job control
  ASSERT_TRUE(Eventually([&] { return !scratch.Read("during").empty(); }));
  EXPECT_EQ(scratch.Read("during"), scratch.Read("editor")) << "the game took the terminal from the background";
  EXPECT_FALSE(ScoreLineShown(tmux->Read())) << "the game drew from the background";
  const std::uint32_t before = SystemTickCount();
  std::ofstream(scratch.File("go")) << "\n";
  std::optional<Capture> shown = tmux->WaitFor(ScoreLineShown);
  const std::uint32_t after = SystemTickCount();
  ASSERT_TRUE(shown);
  Grid grid{};
  ASSERT_TRUE(ReadGrid(shown->rows, grid));
  bool dealtInTheForeground = false;
  for (std::uint32_t ticks = before; ticks <= after && !dealtInTheForeground; ++ticks) {
    FixTickCount(ticks);
    NewGame();
    dealtInTheForeground = Board == grid;
  }
  if (std::string(GetParam().name) == "Waits") {
    EXPECT_TRUE(dealtInTheForeground) << "dealt before fg";
  }
  tmux->SendKeys("Escape");
  tmux->SendText("123456789");
  ASSERT_TRUE(Eventually([&] { return !scratch.Read("after").empty(); }));
  EXPECT_EQ(scratch.Read("after"), scratch.Read("before"));
}

INSTANTIATE_TEST_SUITE_P(, StartedInTheBackground,
                         testing::Values(BackgroundStart{"Waits", ""},
                                         BackgroundStart{"WithSigttinIgnored", "trap '' TTIN; "}),
                         [](const testing::TestParamInfo<BackgroundStart>& info) {
                           return std::string(info.param.name);
                         });

// Stops for touching the terminal from the background give it back as a
// stop from the keyboard does, and a continue takes it again.
class BackgroundStop : public testing::TestWithParam<int> {};

TEST_P(BackgroundStop, GivesTheTerminalBackUntilContinued) {
  PtyGame game("exec " + Binary);
  ASSERT_TRUE(game.Dealt());
  kill(game.pid, GetParam());
  ASSERT_TRUE(game.Stopped());
  EXPECT_TRUE(game.ModeAsFound());
  EXPECT_TRUE(game.AutoWrapOnAtLast());
  kill(game.pid, SIGCONT);
  EXPECT_TRUE(Eventually([&] { return !game.ModeAsFound() && !game.AutoWrapOnAtLast(); }));
  game.Type(
      "\x1b"
      "123456789");
  std::optional<int> status = game.Ended();
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_TRUE(game.ModeAsFound());
}

INSTANTIATE_TEST_SUITE_P(, BackgroundStop, testing::Values(SIGTTIN, SIGTTOU),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// A second stop and a third are a first stop again: each gives the terminal
// back, and each continue takes it again, on a pty and under a shell's job
// control alike, whichever signal stops the game.
constexpr int StopRounds = 3;

class EveryStop : public testing::TestWithParam<int> {};

TEST_P(EveryStop, GivesTheTerminalBackAndTheContinueTakesIt) {
  PtyGame game("exec " + Binary);
  ASSERT_TRUE(game.Dealt());
  for (int round = 1; round <= StopRounds; ++round) {
    SCOPED_TRACE("stop " + std::to_string(round));
    kill(game.pid, GetParam());
    ASSERT_TRUE(game.Stopped());
    EXPECT_TRUE(game.ModeAsFound()) << "the terminal left raw while stopped";
    EXPECT_TRUE(game.AutoWrapOnAtLast());
    kill(game.pid, SIGCONT);
    EXPECT_TRUE(Eventually([&] { return !game.ModeAsFound() && !game.AutoWrapOnAtLast(); }))
        << "the continued game did not take the terminal again";
  }
  game.Type(
      "\x1b"
      "123456789");
  std::optional<int> status = game.Ended();
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_TRUE(game.ModeAsFound());
}

class EveryStopOfAJob : public InShell, public testing::WithParamInterface<int> {};

TEST_P(EveryStopOfAJob, GivesTheShellItsTerminalAndFgTakesIt) {
  StartShell("sh -i");
  ASSERT_TRUE(Run("stty -g > before"));
  ASSERT_TRUE(RunGame());
  const std::string signal = sigabbrev_np(GetParam());
  for (int round = 1; round <= StopRounds; ++round) {
    SCOPED_TRACE("stop " + std::to_string(round));
    Shell("kill -" + signal + " " + Pid());
    ASSERT_TRUE(Eventually([&] { return GameStopped(); }));
    // A raw terminal would not even run the command: Enter is no line end.
    const std::string mode = "mode" + std::to_string(round);
    ASSERT_TRUE(Run("stty -g > " + mode)) << "the shell cannot run a command:\n" << ScreenText();
    EXPECT_EQ(scratch.Read(mode), scratch.Read("before"));
    EXPECT_TRUE(tmux->AutoWrap());
    ASSERT_TRUE(Run("clear"));
    Type("fg");
    ASSERT_TRUE(tmux->WaitFor(ScoreLineShown)) << "not drawn again after fg:\n" << ScreenText();
    EXPECT_TRUE(Eventually([&] { return !tmux->AutoWrap(); })) << "fg did not take the terminal again";
    tmux->SendKeys("x");
    EXPECT_TRUE(tmux->WaitFor([](const Capture& screen) { return ShowsUnderTheScores(screen, texts::Hint); }))
        << "a key after fg was not the game's:\n"
        << ScreenText();
  }
  tmux->SendKeys("Escape");
  tmux->SendText("123456789");
  ASSERT_TRUE(Eventually([&] { return !GameRunning(); }));
  ASSERT_TRUE(Run("stty -g > after"));
  EXPECT_EQ(scratch.Read("after"), scratch.Read("before"));
}

std::string StopName(const testing::TestParamInfo<int>& info) { return sigabbrev_np(info.param); }

INSTANTIATE_TEST_SUITE_P(, EveryStop, testing::Values(SIGTSTP, SIGTTIN, SIGTTOU), StopName);
INSTANTIATE_TEST_SUITE_P(, EveryStopOfAJob, testing::Values(SIGTSTP, SIGTTIN, SIGTTOU), StopName);

// Where in output a character or an escape sequence is broken into by
// another's bytes (the rest of a UTF-8 character missing, or a sequence
// ended by anything but its final byte); npos when nowhere.
std::size_t FirstBrokenUnit(const std::string& output) {
  for (std::size_t at = 0; at < output.size();) {
    const auto lead = static_cast<unsigned char>(output[at]);
    std::size_t next = at + 1;
    if (lead == 0x1b && next < output.size() && output[next] == '[') {
      for (++next; next < output.size() && output[next] >= 0x20 && output[next] <= 0x3f; ++next) {
      }
      if (next < output.size() && (output[next] < 0x40 || output[next] > 0x7e)) return at;
      ++next;
    } else if (lead >= 0xc0) {
      const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
      for (; next < at + length && next < output.size(); ++next)
        if ((static_cast<unsigned char>(output[next]) & 0xc0) != 0x80) return at;
    }
    at = next;
  }
  return std::string::npos;
}

// Continues that come while the game writes to a terminal that reads slowly
// take the terminal again, with an escape sequence of their own, but never
// inside one of the game's characters or sequences that a write has cut.
TEST(ContinueStormOnASlowTerminal, NoSequenceLandsInsideACharacter) {
  PtyGame game("exec " + Binary);
  ASSERT_TRUE(game.Dealt());
  {
    ContinueStorm storm(game.pid);
    for (auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < 3s;) {
      game.ReadSome(7);
      std::this_thread::sleep_for(50us);
    }
  }
  std::this_thread::sleep_for(100ms);
  const std::string& output = game.Output();
  const std::size_t broken = FirstBrokenUnit(output);
  EXPECT_EQ(broken, std::string::npos) << "broken at byte " << broken << " of " << output.size() << ": "
                                       << output.substr(broken == std::string::npos ? 0 : broken, 12);
  EXPECT_GT(std::count(output.begin(), output.end(), '\xa4'), 100) << "too few characters written to try";
}

}   // namespace
