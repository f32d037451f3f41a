// A terminal for tests of the built program: a tmux session on a private
// server, driven with send-keys and read with capture-pane; and the one
// polling helper that every wait of these tests goes through.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The command that starts the program under test: the build's own, unless
// LUKURUUTU_PROGRAM names another (to run these tests against another build).
std::string ProgramUnderTest();

// Whether the program under test is the Windows build under Wine. Wine's
// console shows the program's output on the terminal some time later, so a
// screen counts only once it has stayed the same for a while; and it keeps
// the terminal's modes to itself, so they tell nothing of the program's.
bool UnderWine();

// How long any one wait of the end-to-end tests may take.
constexpr std::chrono::milliseconds WaitBudget = std::chrono::seconds(20);

// Polls done until it holds; false when the budget runs out first.
bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds budget = WaitBudget);

// What the pane shows at one moment: its rows (trailing blanks removed) and
// the cursor, 1-based, read by one tmux command so that they belong together.
struct Capture {
  std::vector<std::string> rows;
  int cursorRow = 0;
  int cursorColumn = 0;
};

// Whether tmux can be run here; the tests that need it skip without it.
bool TmuxAvailable();

class TmuxSession {
 public:
  // Starts command (run by sh) in a detached window of width x height.
  TmuxSession(const std::string& command, int width, int height);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys in tmux's send-keys names ("Escape", "C-c", "Up") or, literally, text.
  void SendKeys(const std::string& names);
  void SendText(const std::string& text);

  Capture Read();
  std::vector<std::string> Screen() { return Read().rows; }
  bool AutoWrap();     // the terminal's wrap mode
  std::string Tty();   // the pane's terminal device

  // Polls the pane until done holds (and, where the screen settles late, still
  // holds unchanged a little later); the capture that satisfied it, or none
  // when the budget ran out.
  std::optional<Capture> WaitFor(const std::function<bool(const Capture&)>& done,
                                 std::chrono::milliseconds budget = WaitBudget);

  // Runs a tmux command on this session's server and returns its output.
  std::string Tmux(const std::string& arguments);

 private:
  std::string folder;   // the session's own, holding the server's socket
  std::string socket;   // the server's socket, for tmux -S
};

// A test of the program in tmux; skipped where there is no tmux.
class InTmux : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed: the program is not tested in a terminal";
  }
  TmuxSession& Start(const std::string& command, int width, int height) {
    tmux = std::make_unique<TmuxSession>(command, width, height);
    return *tmux;
  }
  std::unique_ptr<TmuxSession> tmux;
};

// Whether the screen shows the score line: the game has drawn its screen.
bool ScoreLineShown(const Capture& screen);

// Runs a shell command and returns what it printed.
std::string Shell(const std::string& command);

// A folder for one test's files, removed afterwards.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string Read(const std::string& name) const;   // empty when there is no such file
  // The number written in file name, once there is one; -1 when none comes in time.
  int AwaitNumber(const std::string& name) const;

 private:
  std::string path;
};
