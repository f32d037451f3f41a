// The rule of the three terminal test files: terminal_test.cpp has what the
// player sees and types while the game plays (in tmux, and scripted on
// pipes); terminal_job_test.cpp, the game stopped, continued, sent to the
// background and brought back; this file, every way the game ends, and the
// terminal given back after each.
//
// Here: Escape and a move, Ctrl+\ and other signals, a limit on CPU time,
// closed streams, a terminal that is not the session's, stalled output (a
// terminal, a pipe or a socket that does not read, a redraw after a continue),
// exhausted memory, continues racing the end; the mode and auto-wrap
// restored, no core file, the keys typed for the game and a paste kept from
// the shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game_fixture.h"
#include "screen/board_screen.h"
#include "screen_reader.h"
#include "terminal_games.h"
#include "texts.h"
#include "tmux_session.h"

namespace {

using namespace std::chrono_literals;

const std::string Binary = ProgramUnderTest();

TEST_F(GameInTmux, NormalEndRestoresTheModeAndCtrlCIsAKey) {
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

TEST_F(GameInTmux, CtrlBackslashEndsAtOnce) {
  tmux->SendKeys("-H 1c");   // Ctrl+backslash
  EXPECT_EQ(Status(), 128 + SIGQUIT);
  EXPECT_EQ(scratch.Read("after"), scratch.Read("before"));
  EXPECT_TRUE(tmux->AutoWrap());
}

class TerminalSignal : public GameInTmux, public testing::WithParamInterface<int> {};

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

// A closed standard input is an ended one, and closed output a sink: never a
// hang, never the game reading its own screen back as keys.
TEST(ClosedStreams, EndWithStatusTwo) {
  EXPECT_EQ(ExitStatusOf("timeout 5 " + Binary + " <&- >/dev/null 2>&1"), 2);
  EXPECT_EQ(ExitStatusOf("timeout 5 " + Binary + " <&- >&- 2>/dev/null"), 2);
  EXPECT_EQ(ExitStatusOf("timeout 5 " + Binary + " </dev/null >&- 2>&-"), 2);
}

// Standard input a terminal that is not the session's: job control can
// never bring the game to its foreground, so it says so and ends.
TEST(ForeignTerminal, EndsWithStatusTwoAndSaysWhy) {
  PtyGame game("exec " + Binary, false);
  std::optional<int> status = game.Ended();
  ASSERT_TRUE(status) << "still running";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2);
  EXPECT_NE(game.Output().find("not this session's controlling terminal"), std::string::npos) << game.Output();
  EXPECT_TRUE(game.ModeAsFound());
}

// Continues arriving all through the normal end: the last word is the
// give-back, never a continue handler's take.
#ifdef LUKURUUTU_SANITIZED
constexpr int StormRuns = 20;   // each run is slow under the sanitizers
// The leak check at exit stops the process's threads with ptrace, and a storm
// of continues keeps it from ever finishing.
const std::string StormedGame = "ASAN_OPTIONS=detect_leaks=0 exec " + Binary;
#else
constexpr int StormRuns = 60;
const std::string StormedGame = "exec " + Binary;
#endif

TEST(ContinueStorm, DuringTheNormalEndLeavesTheTerminalAsFound) {
  int raw = 0, wrapOff = 0;
  for (int run = 0; run < StormRuns; ++run) {
    PtyGame game(StormedGame);
    ASSERT_TRUE(game.Dealt());
    std::optional<int> status;
    {
      ContinueStorm storm(game.pid);
      game.Type(
          "\x1b"
          "123456789");
      status = game.Ended(20s);
    }
    ASSERT_TRUE(status) << "run " << run << ": still running";
    ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "run " << run << ": status " << *status;
    raw += !game.ModeAsFound();
    wrapOff += !game.AutoWrapOnAtLast();
  }
  EXPECT_EQ(raw, 0) << "runs that left the terminal raw";
  EXPECT_EQ(wrapOff, 0) << "runs that left auto-wrap off";
}

// A terminal that reads slowly while its window keeps changing size, past the
// end: the game's redraws keep its output queue full, and the normal end
// still waits for the terminal to take the closing auto-wrap.
TEST(SlowTerminal, TakesTheClosingAutoWrapThroughAResizeStorm) {
  int wrapOff = 0;
  for (int run = 0; run < 5; ++run) {
    PtyGame game(StormedGame);
    ASSERT_TRUE(game.Dealt());
    std::atomic<bool> done{false};
    std::thread reader([&] {
      while (!done) {
        game.ReadSome(256);
        std::this_thread::sleep_for(20ms);
      }
    });
    std::optional<int> status;
    {
      ResizeStorm storm(game, 2ms);
      std::this_thread::sleep_for(200ms);
      game.Type(
          "\x1b"
          "123456789");
      status = game.Ended(20s, false);
      std::this_thread::sleep_for(300ms);   // the storm goes on past the end
    }
    done = true;
    reader.join();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "run " << run;
    wrapOff += !game.AutoWrapOnAtLast();
    EXPECT_TRUE(game.ModeAsFound());
  }
  EXPECT_EQ(wrapOff, 0) << "runs that left auto-wrap off";
}

// A terminal that has stopped reading just as the game ends: the normal end
// waits for it to read again, up to a second, to give the closing auto-wrap.
// The keys typed after the move keep the end's drain going while the queue
// is filled, so that the closing write finds it full.
TEST(SlowTerminal, TakesTheClosingAutoWrapOnceItReadsAgain) {
  PtyGame game("exec " + Binary);
  ASSERT_TRUE(game.Dealt());
  game.Type(
      "\x1b"
      "123456789");
  for (int key = 0; key < 40; ++key) {
    game.Type("x");
    game.Output();
    std::this_thread::sleep_for(20ms);
  }
  game.FillOutputQueue();
  std::this_thread::sleep_for(400ms);   // the drain's quiet time has passed: the closing write waits
  std::optional<int> status = game.Ended(5s);
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_TRUE(game.AutoWrapOnAtLast());
  EXPECT_TRUE(game.ModeAsFound());
}

// With its output stalled (a terminal that does not read, and a resize storm
// that keeps the game writing), the game still takes in the keys typed
// meanwhile, however many: the terminal's input queue never fills, and the
// quit key, which the terminal itself turns into SIGQUIT on the way in,
// always gets there and ends the game at once.
class StalledOutputAndTypedAhead : public testing::TestWithParam<int> {};

// Types count keys, as many as the terminal takes within 5 s, then the quit
// key, as soon as the terminal takes it within 1.5 s.
void TypeAheadThenQuit(int keyboard, std::size_t count) {
  const std::string keys(count, 'x');
  const auto typing = std::chrono::steady_clock::now();
  for (std::size_t sent = 0; sent < keys.size() && std::chrono::steady_clock::now() - typing < 5s;) {
    const ssize_t wrote = write(keyboard, keys.data() + sent, keys.size() - sent);
    if (wrote > 0)
      sent += static_cast<std::size_t>(wrote);
    else
      std::this_thread::sleep_for(1ms);
  }
  const auto start = std::chrono::steady_clock::now();
  while (write(keyboard, "\x1c", 1) != 1 && std::chrono::steady_clock::now() - start < 1500ms)
    std::this_thread::sleep_for(1ms);
}

void ExpectQuitEnded(const std::optional<int>& status) {
  ASSERT_TRUE(status) << "still running after the quit key";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGQUIT) << "status " << *status;
}

TEST_P(StalledOutputAndTypedAhead, QuitKeyEndsAtOnce) {
  PtyGame game("exec " + Binary);
  ASSERT_TRUE(game.Dealt());
  std::optional<int> status;
  {
    ResizeStorm storm(game, 1ms);
    std::this_thread::sleep_for(500ms);   // the output queue full, the game blocked writing
    TypeAheadThenQuit(game.Keyboard(), static_cast<std::size_t>(GetParam()));
    status = game.Ended(1500ms, false);
  }
  ExpectQuitEnded(status);
}

// A stop and a continue while the game waits for a key, its output queue
// full: the screen drawn again after the continue waits for the terminal,
// and the keys typed meanwhile are taken in all the same.
TEST(StalledRedrawAfterAStop, QuitKeyEndsAtOnce) {
  PtyGame game("exec " + Binary);
  ASSERT_TRUE(game.Dealt());
  kill(game.pid, SIGTSTP);
  ASSERT_TRUE(game.Stopped());
  game.StopOutput();
  kill(game.pid, SIGCONT);
  std::this_thread::sleep_for(200ms);   // the redraw under way, waiting for the terminal
  TypeAheadThenQuit(game.Keyboard(), 6000);
  ExpectQuitEnded(game.Ended(1500ms, false));
}

// The game's output a pipe whose reader has stopped reading (a tee or a
// pager that stalled): the keys typed at the terminal are taken in all the
// same.
TEST(StalledPipeOutput, QuitKeyEndsAtOnce) {
  Scratch scratch;
  const std::string fifo = scratch.File("output");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  PtyGame game("exec " + Binary + " > " + fifo);
  std::string output;
  ASSERT_TRUE(Eventually([&] {
    char buffer[4096];
    for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) output.append(buffer, got);
    return output.find("Koneen pisteet: 0 Pelaajan pisteet: 0") != std::string::npos;
  }));
  // The pipe filled by a writer of the test's own, to its last byte.
  const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  const std::string filler(4096, '.');
  while (write(writer, filler.data(), filler.size()) > 0) {
  }
  while (write(writer, ".", 1) > 0) {
  }
  close(writer);
  game.Type("x");   // a hint to write, which has to wait for the reader
  std::this_thread::sleep_for(200ms);
  TypeAheadThenQuit(game.Keyboard(), 6000);
  ExpectQuitEnded(game.Ended(1500ms, false));
  close(reader);
}

INSTANTIATE_TEST_SUITE_P(, StalledOutputAndTypedAhead, testing::Values(1000, 4200, 8000));

// The game's output a Unix socket whose reader has stopped reading (a
// logger, a multiplexer that stalled): the keys typed at the terminal are
// taken in all the same, so that the quit key gets through, and a signal to
// end ends the game at once; the terminal is given back either way.
struct SocketEnd {
  const char* name;
  int signal;   // sent from outside; 0: the quit key typed
};

class StalledSocketOutput : public testing::TestWithParam<SocketEnd> {};

TEST_P(StalledSocketOutput, EndsAtOnceAndGivesTheTerminalBack) {
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  const int reader = sockets[0];
  fcntl(reader, F_SETFD, FD_CLOEXEC);
  fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) | O_NONBLOCK);
  // A small buffer, so that a few hints fill it.
  const int smallest = 1;
  setsockopt(sockets[1], SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
  setsockopt(reader, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
  const std::string fd = std::to_string(sockets[1]);
  PtyGame game("exec " + Binary + " >&" + fd + " " + fd + ">&-");
  close(sockets[1]);
  std::string output;
  ASSERT_TRUE(Eventually([&] {
    char buffer[4096];
    for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) output.append(buffer, got);
    return output.find("Koneen pisteet: 0 Pelaajan pisteet: 0") != std::string::npos;
  }));
  // From here on nothing reads: each hint fills the socket further.
  if (GetParam().signal == 0) {
    TypeAheadThenQuit(game.Keyboard(), 6000);
  } else {
    game.Type(std::string(200, 'x'));
    std::this_thread::sleep_for(300ms);   // the game blocked writing
    kill(game.pid, GetParam().signal);
  }
  const int expected = GetParam().signal == 0 ? SIGQUIT : GetParam().signal;
  std::optional<int> status = game.Ended(1500ms, false);
  ASSERT_TRUE(status) << "still running after the " << GetParam().name;
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == expected) << "status " << *status;
  EXPECT_TRUE(game.ModeAsFound());
  close(reader);
}

INSTANTIATE_TEST_SUITE_P(, StalledSocketOutput,
                         testing::Values(SocketEnd{"QuitKey", 0}, SocketEnd{"TERM", SIGTERM}, SocketEnd{"HUP", SIGHUP}),
                         [](const testing::TestParamInfo<SocketEnd>& info) { return std::string(info.param.name); });

// A paste of 16 KiB typed while the output is stalled is kept whole, to its
// last key: once the terminal reads again the game answers every key of it,
// and its last, a digit, is answered by a move or a refusal, not a hint.
TEST(StalledOutputAndAPaste, KeepsSixteenKibibytesToTheLastKey) {
  PtyGame game("exec " + Binary);
  ASSERT_TRUE(game.Dealt());
  {
    ResizeStorm storm(game, 1ms);
    std::this_thread::sleep_for(500ms);   // the output queue full, the game blocked writing
  }
  const std::string keys = std::string(16 * 1024 - 1, 'x') + "5";
  const auto typing = std::chrono::steady_clock::now();
  std::size_t sent = 0;
  while (sent < keys.size() && std::chrono::steady_clock::now() - typing < 10s) {
    const ssize_t wrote = write(game.Keyboard(), keys.data() + sent, keys.size() - sent);
    if (wrote > 0)
      sent += static_cast<std::size_t>(wrote);
    else
      std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(sent, keys.size()) << "the game stopped taking keys in";
  // Every key read by the game before the terminal reads again: none is
  // left in the kernel's queue to make up for one the game dropped.
  ASSERT_TRUE(Eventually([&] { return game.KeysUnread() == 0; }, 5s));
  const bool answered = Eventually(
      [&] {
        const std::string& output = game.Output();
        return output.find(texts::Waiting) != std::string::npos ||
               output.find(texts::MarkerRefusal) != std::string::npos ||
               output.find(texts::EmptyRefusal) != std::string::npos;
      },
      30s);
  EXPECT_TRUE(answered) << "the paste's last key was lost";
}

// A signal that ends the game while a continue is being handled leaves no
// flag on the terminal that the shell shares.
TEST(ContinueStorm, ThenTerminateLeavesTheTerminalBlocking) {
  int nonBlocking = 0;
  for (int run = 0; run < StormRuns; ++run) {
    PtyGame game(StormedGame);
    ASSERT_TRUE(game.Dealt());
    std::optional<int> status;
    {
      ContinueStorm storm(game.pid);
      std::this_thread::sleep_for(5ms);
      kill(game.pid, SIGTERM);
      status = game.Ended();
    }
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << "run " << run;
    nonBlocking += !game.SharedDescriptionBlocking();
    EXPECT_TRUE(game.ModeAsFound());
  }
  EXPECT_EQ(nonBlocking, 0) << "runs that left O_NONBLOCK on the terminal";
}

// The descriptors of the game's own (3 and up) that refer to the same file
// as standard output does and have O_NONBLOCK set: the handlers' own open of
// the terminal, whose flag no other program shares.
int OwnNonBlockingOpensOfTheTerminal(pid_t pid) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
  const std::string terminal = Shell("readlink " + fds + "1");
  int found = 0;
  for (int fd = 3; fd < 64; ++fd) {
    if (Shell("readlink " + fds + std::to_string(fd) + " 2>/dev/null") != terminal) continue;
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
    for (std::string line; std::getline(info, line);)
      if (line.rfind("flags:", 0) == 0 && (std::stol(line.substr(6), nullptr, 8) & O_NONBLOCK) != 0) ++found;
  }
  return found;
}

// Where the terminal has no name in /dev (a mount namespace or a chroot
// without the pty's entry), the handlers still open it anew for their
// non-blocking writes, rather than switch the flag of the description that
// the shell shares: a continue storm ended by SIGKILL leaves it blocking.
TEST(NamelessTerminal, HandlersStillWriteThroughAnOpenOfTheirOwn) {
  if (std::system("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace may be made here";
  PtyGame game("exec unshare -m sh -c 'mount -t tmpfs none /dev/pts && exec " + Binary + "'");
  ASSERT_TRUE(game.Dealt());
  EXPECT_EQ(OwnNonBlockingOpensOfTheTerminal(game.pid), 1);
  {
    ContinueStorm storm(game.pid);
    std::this_thread::sleep_for(20ms);
    kill(game.pid, SIGKILL);
    ASSERT_TRUE(game.Ended());
  }
  EXPECT_TRUE(game.SharedDescriptionBlocking());
}

// A shell's ulimit -t sets the hard limit with the soft one, and at the hard
// limit the kernel kills without a word: the game ends just before, by
// SIGXCPU, with the terminal given back, and, as an end the user asked
// for rather than a crash, without a core file, whatever the limit on
// those says. The shell spends most of the second itself before it becomes
// the game.
TEST(CpuLimit, EndsTheGameWithTheTerminalGivenBack) {
  Scratch scratch;
  PtyGame game("cd " + scratch.File("") +
               " && ulimit -c unlimited && ulimit -t 1; while :; do read -r _ _ _ _ _ _ _ _ _ _ _ _ _ user system _ "
               "< /proc/$$/stat; [ $((user + system)) -ge 80 ] && break; done; exec " +
               Binary);
  ASSERT_TRUE(game.Dealt());
  game.Type("123456789");   // a move, and the computer's search
  std::optional<int> status = game.Ended(10s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGXCPU) << "status " << *status;
  EXPECT_FALSE(WCOREDUMP(*status)) << "a core was dumped";
  EXPECT_EQ(Shell("ls " + scratch.File("") + " | grep -c core"), "0\n");
  EXPECT_TRUE(game.ModeAsFound());
  EXPECT_TRUE(game.AutoWrapOnAtLast());
}

// A paste after Escape longer than the kernel's input queue: what the
// terminal still holds when the game ends is drained with the rest, so the
// shell reads only what is typed after the game.
TEST(LongPaste, AfterEscapeNeverReachesTheShell) {
  PtyGame game(Binary + "; echo ended; IFS= read -r line; echo \"got:$line.\"");
  ASSERT_TRUE(game.Dealt());
  game.Type("\x1b");
  const std::string paste = "12" + std::string(16000, 'x') + "\ntouch pwned\n";
  std::thread paster([&] {
    for (std::size_t sent = 0; sent < paste.size();) {
      std::string chunk = paste.substr(sent, 512);
      ssize_t wrote = -1;
      while (wrote < 0) {
        wrote = write(game.Keyboard(), chunk.data(), chunk.size());
        if (wrote < 0) std::this_thread::sleep_for(1ms);
      }
      sent += static_cast<std::size_t>(wrote);
    }
  });
  bool ended = game.Shows("ended", 10s);
  paster.join();
  ASSERT_TRUE(ended);
  game.Type("after\n");
  ASSERT_TRUE(game.Shows("got:", 5s));
  EXPECT_TRUE(game.Shows("got:after.", 1s)) << game.Output().substr(game.Output().find("ended"));
}

// The game on a pty whose reader has stopped reading: once the output queue
// is full the game is blocked writing, and a signal to end must still end it
// at once, without waiting to write anything.
class StalledOutput : public testing::TestWithParam<int> {};

TEST_P(StalledOutput, EndsWithinATenthOfASecond) {
  std::string slave;
  const int master = OpenPty(slave);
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
  Start(scratch.NotingStatus("env LD_PRELOAD=" LUKURUUTU_FAILING_ALLOCATOR " LUKURUUTU_FAIL_ALLOCATION_FROM=" +
                             std::to_string(failFrom) + " " + Binary),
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

}   // namespace
