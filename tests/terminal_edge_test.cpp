// The built program at the terminal's edges: closed standard streams, a
// terminal that is not the session's, signals racing the normal end, stops
// for touching the terminal from the background, a limit on CPU time, a
// paste longer than the kernel's input queue, and a shell's bg and fg. Most
// run the game on a pty of the test's own, which is its controlling terminal
// and whose open file description the test shares with it, as a shell does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "texts.h"
#include "tmux_session.h"

namespace {

using namespace std::chrono_literals;

const std::string Binary = ProgramUnderTest();

// The game (or a shell command around it) on a new pty of 82 x 30. A
// session leader of the test's own holds the pty and runs the program in a
// process group of its own in the foreground, as a shell does: a group with
// a parent in its session is not orphaned, so it can be stopped. The leader
// reports every change of the program's state through a pipe.
class PtyGame {
 public:
  explicit PtyGame(const std::string& command, bool controlling = true) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    int reports[2];
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || pipe(reports) != 0) std::abort();
    terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    winsize size{30, 82, 0, 0};
    ioctl(master, TIOCSWINSZ, &size);
    tcgetattr(terminal, &startMode);
    leader = fork();
    if (leader == 0) Lead(command, controlling, reports[1]);
    close(reports[1]);
    events = reports[0];
    if (read(events, &pid, sizeof pid) != sizeof pid) std::abort();
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(events, F_SETFL, fcntl(events, F_GETFL) | O_NONBLOCK);
  }
  ~PtyGame() {
    kill(pid, SIGKILL);
    kill(leader, SIGKILL);
    waitpid(leader, nullptr, 0);
    close(master);
    close(terminal);
    close(events);
  }
  PtyGame(const PtyGame&) = delete;
  PtyGame& operator=(const PtyGame&) = delete;

  // Everything the program wrote so far.
  const std::string& Output() {
    char buffer[4096];
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) output.append(buffer, got);
    return output;
  }
  bool Shows(const std::string& text, std::chrono::milliseconds budget = 5s) {
    return Eventually([&] { return Output().find(text) != std::string::npos; }, budget);
  }
  bool Dealt() { return Shows("Koneen pisteet: 0 Pelaajan pisteet: 0"); }
  void Type(const std::string& keys) { (void)!write(master, keys.data(), keys.size()); }
  // The keyboard's end of the pty, non-blocking: a write that does not fit fails.
  int Keyboard() const { return master; }

  // The exit status as waitpid gives it, once the program has ended; nullopt
  // if it has not within the budget. Output keeps being read meanwhile.
  std::optional<int> Ended(std::chrono::milliseconds budget = 5s) {
    std::optional<int> ended;
    Eventually(
        [&] {
          Output();
          for (int status = 0; read(events, &status, sizeof status) == sizeof status;)
            if (WIFEXITED(status) || WIFSIGNALED(status)) ended = status;
          return ended.has_value();
        },
        budget);
    Output();
    return ended;
  }
  bool Stopped() {
    return Eventually([&] {
      Output();
      int status = 0;
      return read(events, &status, sizeof status) == sizeof status && WIFSTOPPED(status);
    });
  }

  bool ModeAsFound() {
    termios now{};
    tcgetattr(terminal, &now);
    return now.c_lflag == startMode.c_lflag && now.c_iflag == startMode.c_iflag && now.c_oflag == startMode.c_oflag &&
           now.c_cc[VMIN] == startMode.c_cc[VMIN] && now.c_cc[VINTR] == startMode.c_cc[VINTR];
  }
  // Whether the last auto-wrap sequence the program wrote turned it on again.
  bool AutoWrapOnAtLast() {
    const std::string& text = Output();
    std::size_t on = text.rfind("\x1b[?7h"), off = text.rfind("\x1b[?7l");
    return off == std::string::npos || (on != std::string::npos && on > off);
  }
  bool SharedDescriptionBlocking() { return (fcntl(terminal, F_GETFL) & O_NONBLOCK) == 0; }

  pid_t pid = -1;   // the program's

 private:
  [[noreturn]] void Lead(const std::string& command, bool controlling, int reports) {
    setsid();
    if (controlling) ioctl(terminal, TIOCSCTTY, 0);
    pid_t program = fork();
    if (program == 0) {
      setpgid(0, 0);
      if (controlling) {
        signal(SIGTTOU, SIG_IGN);   // a background group may take the foreground so
        tcsetpgrp(terminal, getpgrp());
        signal(SIGTTOU, SIG_DFL);
      }
      for (int fd = 0; fd <= 2; ++fd) dup2(terminal, fd);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(program, program);
    (void)!write(reports, &program, sizeof program);
    for (int status = 0; waitpid(program, &status, WUNTRACED) == program;) {
      (void)!write(reports, &status, sizeof status);
      if (!WIFSTOPPED(status)) break;
    }
    _exit(0);
  }

  pid_t leader = -1;
  int events = -1;   // the leader's reports: the program's pid, then each status
  int master = -1;
  int terminal = -1;   // the pty's terminal side, as the shell that started the game holds it
  termios startMode{};
  std::string output;
};

// Sends SIGCONT to pid every 20 microseconds or so, for as long as it lives.
class ContinueStorm {
 public:
  explicit ContinueStorm(pid_t pid)
      : sender([this, pid] {
          while (!done) {
            kill(pid, SIGCONT);
            std::this_thread::sleep_for(20us);
          }
        }) {}
  ~ContinueStorm() {
    done = true;
    sender.join();
  }
  ContinueStorm(const ContinueStorm&) = delete;
  ContinueStorm& operator=(const ContinueStorm&) = delete;

 private:
  std::atomic<bool> done{false};
  std::thread sender;
};

int Status(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A closed standard input is an ended one, and closed output a sink: never a
// hang, never the game reading its own screen back as keys.
TEST(ClosedStreams, EndWithStatusTwo) {
  EXPECT_EQ(Status("timeout 5 " + Binary + " <&- >/dev/null 2>&1"), 2);
  EXPECT_EQ(Status("timeout 5 " + Binary + " <&- >&- 2>/dev/null"), 2);
  EXPECT_EQ(Status("timeout 5 " + Binary + " </dev/null >&- 2>&-"), 2);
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

// A shell's ulimit -t sets the hard limit with the soft one, and at the hard
// limit the kernel kills without a word: the game ends just before, by
// SIGXCPU, with the terminal given back. The shell spends most of the
// second itself before it becomes the game.
TEST(CpuLimit, EndsTheGameWithTheTerminalGivenBack) {
  PtyGame game(
      "ulimit -t 1; while :; do read -r _ _ _ _ _ _ _ _ _ _ _ _ _ user system _ < /proc/$$/stat; "
      "[ $((user + system)) -ge 80 ] && break; done; exec " +
      Binary);
  ASSERT_TRUE(game.Dealt());
  game.Type("123456789");   // a move, and the computer's search
  std::optional<int> status = game.Ended(10s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGXCPU) << "status " << *status;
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

}   // namespace
