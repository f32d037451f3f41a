// The built program's harnesses for the terminal tests: a game in a shell
// in tmux with its mode, process id and exit status noted; an interactive
// shell in tmux; the game on a pty of the test's own, which is its
// controlling terminal and whose open file description the test shares with
// it, as a shell does; storms of continues and of resizes.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "screen_session.h"
#include "texts.h"
#include "tmux_session.h"

// A new pty of 82 x 30, its keyboard's end (the master) open and returned,
// the terminal's name in name.
inline int OpenPty(std::string& name) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
  name = ptsname(master);
  winsize size{30, 82, 0, 0};
  ioctl(master, TIOCSWINSZ, &size);
  return master;
}

// A game in a shell that notes the terminal's mode before and after it, the
// program's process id and its exit status.
class GameInTmux : public InTmux {
 protected:
  void SetUp() override {
    InTmux::SetUp();
    if (IsSkipped()) return;
    Start("ulimit -c 0; trap : QUIT; stty -g > " + scratch.File("before") + "; sh -c 'echo $$ > " +
              scratch.File("pid") + "; exec " + ProgramUnderTest() + "'; echo $? > " + scratch.File("status") +
              "; stty -g > " + scratch.File("after") + "; sleep 600",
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

// An interactive shell in tmux, in a folder of its own, with a plain prompt.
class InShell : public InTmux {
 protected:
  void StartShell(const std::string& shell) {
    Start("cd " + scratch.File("") + " && exec env PS1='$ ' " + shell, 100, 30);
    ASSERT_TRUE(Done(""));
  }
  std::string ScreenText() { return Joined(tmux->Screen()); }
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
    Type("sh -c 'echo $$ > pid; exec " + ProgramUnderTest() + "'");
    return tmux->WaitFor(ScoreLineShown);
  }
  std::string Pid() { return std::to_string(scratch.AwaitNumber("pid")); }
  bool GameRunning() { return Shell("kill -0 " + Pid() + " 2>/dev/null && echo yes") == "yes\n"; }
  bool GameStopped() { return Shell("ps -o stat= -p " + Pid()).find('T') == 0; }

  Scratch scratch;
  int commands = 0;
};

// The game (or a shell command around it) on a new pty of 82 x 30. A
// session leader of the test's own holds the pty and runs the program in a
// process group of its own in the foreground, as a shell does: a group with
// a parent in its session is not orphaned, so it can be stopped. The leader
// reports every change of the program's state through a pipe.
class PtyGame {
 public:
  explicit PtyGame(const std::string& command, bool controlling = true) {
    std::string name;
    master = OpenPty(name);
    int reports[2];
    if (pipe(reports) != 0) std::abort();
    terminal = open(name.c_str(), O_RDWR | O_NOCTTY);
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
  // Reads at most most bytes of what the program wrote: a terminal that
  // reads slowly. Not to be called beside Output, Shows or a reading Ended.
  void ReadSome(std::size_t most) {
    char buffer[4096];
    ssize_t got = read(master, buffer, std::min(most, sizeof buffer));
    if (got > 0) output.append(buffer, static_cast<std::size_t>(got));
  }
  // A new size of the window: the kernel sends SIGWINCH to the foreground.
  void Resize(int columns, int rows) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ioctl(master, TIOCSWINSZ, &size);
  }
  bool Shows(const std::string& text, std::chrono::milliseconds budget = std::chrono::seconds(5)) {
    return Eventually([&] { return Output().find(text) != std::string::npos; }, budget);
  }
  bool Dealt() { return Shows("Koneen pisteet: 0 Pelaajan pisteet: 0"); }
  void Type(const std::string& keys) { (void)!write(master, keys.data(), keys.size()); }
  // The keyboard's end of the pty, non-blocking: a write that does not fit fails.
  int Keyboard() const { return master; }

  // The exit status as waitpid gives it, once the program has ended; nullopt
  // if it has not within the budget. Output keeps being read meanwhile,
  // unless not reading: a terminal whose reader has stopped, or reads apart.
  std::optional<int> Ended(std::chrono::milliseconds budget = std::chrono::seconds(5), bool reading = true) {
    std::optional<int> ended;
    Eventually(
        [&] {
          if (reading) Output();
          for (int status = 0; read(events, &status, sizeof status) == sizeof status;)
            if (WIFEXITED(status) || WIFSIGNALED(status)) ended = status;
          return ended.has_value();
        },
        budget);
    if (reading) Output();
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
  // The keys typed that the program has not read yet.
  int KeysUnread() const {
    int count = 0;
    ioctl(terminal, FIONREAD, &count);
    return count;
  }
  // Fills the terminal's output queue from a writer of the test's own, as
  // another program on the same terminal would, until it has stayed full
  // for 50 ms: the kernel moves output on between its buffers a while after
  // a write. The program's next write then has to wait for the terminal to
  // read.
  void FillOutputQueue() {
    int writer = open(ptsname(master), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const std::string filler(4096, '.');
    for (auto full = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - full < std::chrono::milliseconds(50);) {
      if (write(writer, filler.data(), filler.size()) > 0)
        full = std::chrono::steady_clock::now();
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(writer);
  }

  // Stops the terminal's output, as a Ctrl+S would where flow control is
  // on: no write of the program's goes through until it is started again.
  void StopOutput() { tcflow(terminal, TCOOFF); }
  void StartOutput() { tcflow(terminal, TCOON); }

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
            std::this_thread::sleep_for(std::chrono::microseconds(20));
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

// Turns the window of game between 82 and 83 columns every period, for the
// life of the storm: every turn is a redraw for the game to write.
class ResizeStorm {
 public:
  ResizeStorm(PtyGame& game, std::chrono::milliseconds period)
      : resizer([this, &game, period] {
          for (int size = 0; !done; ++size) {
            game.Resize(size % 2 == 0 ? 82 : 83, 30);
            std::this_thread::sleep_for(period);
          }
        }) {}
  ~ResizeStorm() {
    done = true;
    resizer.join();
  }
  ResizeStorm(const ResizeStorm&) = delete;
  ResizeStorm& operator=(const ResizeStorm&) = delete;

 private:
  std::atomic<bool> done{false};
  std::thread resizer;
};

// The exit status of a shell command, as a shell gives it.
inline int ExitStatusOf(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
