// Every way the built program ends, on a real terminal: the terminal's mode
// and auto-wrap given back, the keys typed for the game kept from the shell,
// job control, signals, stalled output, exhausted memory, and the screen
// drawn again after a continue.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "game/deal.h"
#include "game/game_state.h"
#include "game/seams.h"
#include "game_fixture.h"
#include "screen/board_screen.h"
#include "screen_reader.h"
#include "texts.h"
#include "tmux_session.h"

namespace {

const std::string Binary = ProgramUnderTest();

// A game in a shell that notes the terminal's mode before and after it, the
// program's process id and its exit status.
class TerminalEnd : public InTmux {
 protected:
  void SetUp() override {
    InTmux::SetUp();
    if (IsSkipped()) return;
    Start("ulimit -c 0; trap : QUIT; stty -g > " + scratch.File("before") + "; sh -c 'echo $$ > " +
              scratch.File("pid") + "; exec " + Binary + "'; echo $? > " + scratch.File("status") + "; stty -g > " +
              scratch.File("after") + "; sleep 600",
          82, 30);
    ASSERT_TRUE(tmux->WaitFor(ScoreLineShown));
  }

  std::string Pid() { return std::to_string(scratch.AwaitNumber("pid")); }

  // Waits for the program to end; its exit status as the shell saw it.
  int Status() {
    Eventually([&] { return !scratch.Read("after").empty(); });
    return scratch.AwaitNumber("status");
  }

  // The mode as it is now, read from outside.
  std::string ModeNow() { return Shell("stty -g -F " + tmux->Tty()); }

  // Ends the turn: Escape, then digits until one names a legal row.
  void QuitWithALegalMove() {
    tmux->SendKeys("Escape");
    tmux->SendText("123456789");
  }

  static std::function<bool(const Capture&)> ShowsHintOnRow(int row) {
    return [row](const Capture& screen) {
      return screen.rows.size() >= static_cast<std::size_t>(row) && screen.rows[row - 1] == texts::Hint;
    };
  }

  Scratch scratch;
};

TEST_F(TerminalEnd, NormalEndRestoresTheModeAndCtrlCIsAKey) {
  EXPECT_NE(ModeNow(), scratch.Read("before"));   // raw while the game runs
  tmux->SendKeys("C-c");
  ASSERT_TRUE(tmux->WaitFor(ShowsHintOnRow(25)));
  tmux->SendKeys("C-z");
  ASSERT_TRUE(tmux->WaitFor(ShowsHintOnRow(26)));
  QuitWithALegalMove();
  EXPECT_EQ(Status(), 0);
  EXPECT_EQ(scratch.Read("after"), scratch.Read("before"));
  EXPECT_TRUE(tmux->AutoWrap());
  EXPECT_EQ(tmux->Screen()[23], "Koneen pisteet: 0 Pelaajan pisteet: 0");   // not redrawn, not cleared
}

TEST_F(TerminalEnd, CtrlBackslashEndsAtOnce) {
  tmux->SendKeys("-H 1c");   // Ctrl+backslash
  EXPECT_EQ(Status(), 128 + SIGQUIT);
  EXPECT_EQ(scratch.Read("after"), scratch.Read("before"));
  EXPECT_TRUE(tmux->AutoWrap());
}

class TerminalSignal : public TerminalEnd, public testing::WithParamInterface<int> {};

TEST_P(TerminalSignal, SignalFromOutsideRestoresThenEnds) {
  Shell("kill -" + std::to_string(GetParam()) + " " + Pid());
  EXPECT_EQ(Status(), 128 + GetParam());
  EXPECT_EQ(scratch.Read("after"), scratch.Read("before"));
  EXPECT_TRUE(tmux->AutoWrap());
}

// Every signal whose default action ends the process: the terminal first.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1,  SIGUSR2,      SIGALRM, SIGPIPE, SIGVTALRM,
                              SIGPROF, SIGXCPU,   SIGXFSZ, SIGSYS,  SIGTRAP,  SIGABRT,      SIGSEGV, SIGBUS,  SIGFPE,
                              SIGILL,  SIGSTKFLT, SIGIO,   SIGPWR,  SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
#ifdef LUKURUUTU_SANITIZED
  // The sanitizer's runtime handles these itself, before the game can.
  std::erase_if(signals, [](int signal) { return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE; });
#endif
  return signals;
}

std::string SignalName(const testing::TestParamInfo<int>& info) {
  if (info.param >= SIGRTMIN) return "RT" + std::to_string(info.param - SIGRTMIN);
  return sigabbrev_np(info.param);
}

INSTANTIATE_TEST_SUITE_P(, TerminalSignal, testing::ValuesIn(EndingSignals()), SignalName);

// A stop from outside gives the terminal back while stopped; on continuing
// the game takes it again and plays on.
TEST_F(TerminalEnd, StopAndContinue) {
  std::string raw = ModeNow();
  Shell("kill -TSTP " + Pid());
  EXPECT_TRUE(Eventually([&] { return ModeNow() == scratch.Read("before"); }));
  EXPECT_TRUE(tmux->AutoWrap());
  Shell("kill -CONT " + Pid());
  EXPECT_TRUE(Eventually([&] { return ModeNow() == raw && !tmux->AutoWrap(); }));
  tmux->SendKeys("x");
  EXPECT_TRUE(tmux->WaitFor(ShowsHintOnRow(25)));
  QuitWithALegalMove();
  EXPECT_EQ(Status(), 0);
  EXPECT_EQ(scratch.Read("after"), scratch.Read("before"));
}

// The quit key is the game's way to end at once, not a crash: no core file,
// whatever the limit on core files says.
TEST_F(InTmux, CtrlBackslashLeavesNoCoreFile) {
  Scratch scratch;
  // The shell ignores the quit key itself, or its own core would be found.
  Start("cd " + scratch.File("") + " && ulimit -c unlimited && trap : QUIT && { " + Binary +
            "; echo $? > status; }; sleep 600",
        82, 30);
  ASSERT_TRUE(tmux->WaitFor(ScoreLineShown));
  tmux->SendKeys("-H 1c");
  EXPECT_EQ(scratch.AwaitNumber("status"), 128 + SIGQUIT);
  EXPECT_EQ(Shell("ls " + scratch.File("") + " | grep -c core"), "0\n");
}

// After a stop, whatever the shell drew meanwhile, the game draws its screen
// again as soon as it is continued, without waiting for a key.
TEST_F(TerminalEnd, ContinueDrawsTheScreenAgain) {
  Shell("kill -TSTP " + Pid());
  ASSERT_TRUE(Eventually([&] { return ModeNow() == scratch.Read("before"); }));
  Shell("printf '\\033[H\\033[2J' > " + tmux->Tty());   // the screen is lost meanwhile
  ASSERT_TRUE(tmux->WaitFor([](const Capture& screen) { return !ScoreLineShown(screen); }));
  Shell("kill -CONT " + Pid());
  std::optional<Capture> shown = tmux->WaitFor(ScoreLineShown);
  ASSERT_TRUE(shown) << "the screen was not drawn again";
  EXPECT_EQ(shown->rows[0], texts::Instruction1);
  EXPECT_EQ(shown->cursorRow, ScoreLine + 1);
  QuitWithALegalMove();
  EXPECT_EQ(Status(), 0);
}

// An interactive shell in tmux, in a folder of its own, with a plain prompt.
class InShell : public InTmux {
 protected:
  void StartShell(const std::string& shell) {
    Start("cd " + scratch.File("") + " && exec env PS1='$ ' " + shell, 100, 30);
    ASSERT_TRUE(Done(""));
  }
  std::string ScreenText() {
    std::string text;
    for (const std::string& row : tmux->Screen()) text += row + "\n";
    return text;
  }
  // Types command, to run as the shell's next command line.
  void Type(const std::string& command) {
    tmux->SendText(command);
    tmux->SendKeys("Enter");
  }
  // Types command and waits until the shell has run it and prompts again.
  bool Run(const std::string& command) {
    const std::string mark = "ran " + std::to_string(++commands);
    Type(command + "; echo '" + mark + "'");
    return Done(mark);
  }
  // Waits until the shell prompts below the line mark (any prompt when empty).
  bool Done(const std::string& mark) {
    return static_cast<bool>(tmux->WaitFor([&](const Capture& screen) {
      const auto row = static_cast<std::size_t>(screen.cursorRow);
      if (row < 1 || row > screen.rows.size() || screen.rows[row - 1] != "$" || screen.cursorColumn != 3) return false;
      return mark.empty() || std::find(screen.rows.begin(), screen.rows.end(), mark) != screen.rows.end();
    }));
  }
  // Starts the game as a job of the shell, its process id in the file pid.
  std::optional<Capture> RunGame() {
    Type("sh -c 'echo $$ > pid; exec " + Binary + "'");
    return tmux->WaitFor(ScoreLineShown);
  }
  std::string Pid() { return std::to_string(scratch.AwaitNumber("pid")); }
  bool GameRunning() { return Shell("kill -0 " + Pid() + " 2>/dev/null && echo yes") == "yes\n"; }
  bool GameStopped() { return Shell("ps -o stat= -p " + Pid()).find('T') == 0; }

  Scratch scratch;
  int commands = 0;
};

// Keys typed while the computer thinks, and not read by the game when it
// ends, are not the shell's: they must not run as a command afterwards.
struct TypedAhead {
  const char* name;
  bool quitKey;   // ended by Ctrl+\ while the computer thinks; else by Escape and a legal move
};

class KeysTypedForTheGame : public InShell, public testing::WithParamInterface<TypedAhead> {};

TEST_P(KeysTypedForTheGame, NeverRunInTheShell) {
  StartShell("sh -i");
  std::optional<Capture> shown = RunGame();
  ASSERT_TRUE(shown);
  const int row = LegalRow(shown->rows);
  ASSERT_NE(row, 0);
  // The move starts the computer's search; what follows is typed meanwhile.
  tmux->SendText(std::to_string(row));
  if (GetParam().quitKey) {
    tmux->SendText("touch pwned");
    tmux->SendKeys("Enter");
    tmux->SendKeys("-H 1c");
  } else {
    // Escape and the first legal digit end the game; the rest lies beyond
    // what the game reads at once.
    tmux->SendKeys("Escape");
    tmux->SendText("123456789" + std::string(80, ' ') + "touch pwned");
    tmux->SendKeys("Enter");
  }
  ASSERT_TRUE(Eventually([&] { return !GameRunning(); }));
  ASSERT_TRUE(Done(""));
  // Whatever the shell was given has run once it has run this.
  ASSERT_TRUE(Run("true")) << ScreenText();
  EXPECT_TRUE(scratch.Read("pwned").empty() && Shell("ls " + scratch.File("")).find("pwned") == std::string::npos)
      << "the shell ran keys typed for the game";
}

INSTANTIATE_TEST_SUITE_P(, KeysTypedForTheGame,
                         testing::Values(TypedAhead{"QuitKey", true}, TypedAhead{"EscapeAndAMove", false}),
                         [](const testing::TestParamInfo<TypedAhead>& info) { return std::string(info.param.name); });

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
// below the grid, the computer's reply still to come.
TEST_F(InShell, ForegroundDuringTheSearchDrawsAgainAtOnce) {
  StartShell("bash --norc --noprofile -i");
  std::optional<Capture> shown = RunGame();
  ASSERT_TRUE(shown);
  tmux->SendText(std::to_string(LegalRow(shown->rows)));
  Shell("kill -TSTP " + Pid());
  ASSERT_TRUE(Eventually([&] { return GameStopped(); }));
  ASSERT_TRUE(Eventually([&] { return Run("jobs") && ScreenText().find("Stopped") != std::string::npos; }));
  ASSERT_TRUE(Run("clear"));
  Type("fg");
  EXPECT_TRUE(tmux->WaitFor([](const Capture& screen) {
    return ScoreLineShown(screen) && screen.rows.size() > ScoreLine && screen.rows[ScoreLine] == texts::Waiting;
  })) << "not drawn again during the search";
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

// The game on a pty whose reader has stopped reading: once the output queue
// is full the game is blocked writing, and a signal to end must still end it
// at once, without waiting to write anything.
class StalledOutput : public testing::TestWithParam<int> {};

TEST_P(StalledOutput, EndsWithinATenthOfASecond) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  winsize size{30, 82, 0, 0};
  ioctl(master, TIOCSWINSZ, &size);
  pid_t game = fork();
  if (game == 0) {
    setsid();   // the pty becomes the game's controlling terminal
    int terminal = open(slave.c_str(), O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(terminal, fd);
    execl("/bin/sh", "sh", "-c", ("exec " + Binary).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  // Keys, each a hint to write, until the game no longer takes them in.
  auto stalledSince = std::chrono::steady_clock::now();
  for (auto start = stalledSince; std::chrono::steady_clock::now() - start < std::chrono::seconds(10);) {
    if (write(master, "xxxxxxxxxxxxxxxx", 16) > 0)
      stalledSince = std::chrono::steady_clock::now();
    else if (std::chrono::steady_clock::now() - stalledSince > std::chrono::milliseconds(300))
      break;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  auto sent = std::chrono::steady_clock::now();
  kill(game, GetParam());
  int status = 0;
  bool ended = Eventually([&] { return waitpid(game, &status, WNOHANG) == game; }, std::chrono::milliseconds(100));
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
  if (!ended) {
    kill(game, SIGKILL);
    waitpid(game, &status, 0);
  }
  close(master);
  EXPECT_TRUE(ended) << "still running " << took.count() << " ms after the signal";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam());
}

INSTANTIATE_TEST_SUITE_P(, StalledOutput, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

#ifdef LUKURUUTU_FAILING_ALLOCATOR

// Runs a scripted game on pipes with every allocation failing from the
// failFrom-th on; its exit status, its output and its standard error.
struct Outcome {
  int status;
  std::string output, error;
};

Outcome RunWithAllocationsFailingFrom(long failFrom, const Scratch& scratch) {
  std::ofstream(scratch.File("input")) << "1234\x1b"
                                          "123456789";
  int status = std::system(("env LD_PRELOAD=" LUKURUUTU_FAILING_ALLOCATOR " LUKURUUTU_FAIL_ALLOCATION_FROM=" +
                            std::to_string(failFrom) + " timeout 30 " + Binary + " < " + scratch.File("input") + " > " +
                            scratch.File("output") + " 2> " + scratch.File("error"))
                               .c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), scratch.Read("output"),
          scratch.Read("error")};
}

// Whatever allocation fails, the game either plays its script to the end or
// reports exhausted memory: never an abort, never a hang. The sweep goes on
// until the script has played out three times running: past the last
// allocation.
TEST(ExhaustedMemory, EveryAllocationThatFailsGivesTheReport) {
  Scratch scratch;
  int reports = 0, playedOut = 0;
  for (long failFrom = 1; playedOut < 3 && failFrom < 1000; ++failFrom) {
    Outcome run = RunWithAllocationsFailingFrom(failFrom, scratch);
    if (run.status == 0) {
      ++playedOut;
      continue;
    }
    playedOut = 0;
    ASSERT_EQ(run.status, 203) << "allocations failing from the " << failFrom << "th: " << run.error;
    EXPECT_TRUE(IsOutOfMemoryReport(run.error)) << failFrom << ": " << run.error;
    ++reports;
  }
  EXPECT_EQ(playedOut, 3);
  EXPECT_GT(reports, 0);
}

// On the terminal the report begins on a line of its own, below the waiting
// text of the search that ran out of memory.
TEST_F(InTmux, ReportBeginsOnALineOfItsOwn) {
  Scratch scratch;
  // The first allocation that fails inside a search: the one after all those
  // of the start, which no deal changes.
  long failFrom = 1;
  for (bool found = false; !found; ++failFrom) {
    Outcome run = RunWithAllocationsFailingFrom(failFrom, scratch);
    ASSERT_NE(run.status, 0) << "no allocation failed inside a search";
    const std::string waiting = texts::Waiting;
    found = run.status == 203 && run.output.size() >= waiting.size() &&
            run.output.compare(run.output.size() - waiting.size(), waiting.size(), waiting) == 0;
    if (found) break;
  }
  Start("env LD_PRELOAD=" LUKURUUTU_FAILING_ALLOCATOR " LUKURUUTU_FAIL_ALLOCATION_FROM=" + std::to_string(failFrom) +
            " " + Binary + "; echo $? > " + scratch.File("status") + "; sleep 600",
        82, 40);
  std::optional<Capture> dealt = tmux->WaitFor(ScoreLineShown);
  ASSERT_TRUE(dealt);
  tmux->SendText(std::to_string(LegalRow(dealt->rows)));
  EXPECT_EQ(scratch.AwaitNumber("status"), 203);
  std::vector<std::string> screen = tmux->Screen();
  EXPECT_EQ(screen[ScoreLine], texts::Waiting);
  EXPECT_EQ(screen[ScoreLine + 1].rfind("Runtime error 203 at $", 0), 0u) << screen[ScoreLine + 1];
}

#endif

// A key's bytes may reach the game apart, as over a slow link: an arrow whose
// bytes come 150 ms apart is still the arrow (two hints), not Escape; so the
// next legal move does not end the game.
TEST_F(TerminalEnd, ArrowWithItsBytesApartIsNoEscape) {
  std::optional<Capture> shown = tmux->WaitFor(ScoreLineShown);
  ASSERT_TRUE(shown);
  const int row = LegalRow(shown->rows);
  Grid dealt{};
  ASSERT_TRUE(ReadGrid(shown->rows, dealt));
  tmux->SendKeys("-H 1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  tmux->SendText("[A");
  ASSERT_TRUE(tmux->WaitFor(ShowsHintOnRow(ScoreLine + 2)));
  tmux->SendText(std::to_string(row));
  // The computer replies and the screen is drawn again: the game goes on.
  EXPECT_TRUE(tmux->WaitFor([&](const Capture& screen) {
    Grid grid{};
    return ReadGrid(screen.rows, grid) && grid != dealt && screen.cursorRow == ScoreLine + 1;
  }));
  EXPECT_TRUE(scratch.Read("status").empty()) << "the game ended";
  QuitWithALegalMove();
  EXPECT_EQ(Status(), 0);
}
}   // namespace
