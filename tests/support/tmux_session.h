// A terminal for tests of the built program: a tmux session on a private
// server, driven with send-keys and read with capture-pane.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screen_session.h"

// The command that starts the program under test: the build's own, unless
// LUKURUUTU_PROGRAM names another (to run these tests against another build).
std::string ProgramUnderTest();

// Whether the program under test is the Windows build under Wine. Wine's
// console shows the program's output on the terminal some time later, so a
// screen counts only once it has stayed the same for a while; and it keeps
// the terminal's modes to itself, so they tell nothing of the program's.
bool UnderWine();

// Whether tmux can be run here; the tests that need it skip without it.
bool TmuxAvailable();

class TmuxSession final : public ScreenSession {
 public:
  // Starts command (run by sh) in a detached window of width x height.
  TmuxSession(const std::string& command, int width, int height);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys in tmux's send-keys names ("Escape", "C-c", "Up") or, literally, text.
  void SendKeys(const std::string& names) override;
  void SendText(const std::string& text) override;

  Capture Read() override;
  bool AutoWrap();     // the terminal's wrap mode
  std::string Tty();   // the pane's terminal device

  // Runs a tmux command on this session's server and returns its output.
  std::string Tmux(const std::string& arguments);

 protected:
  // Wine's console shows output late: the screen must stay the same a while.
  bool Settled(const Capture& capture) override;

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
  // A pane's command line that runs command, notes its exit status in the
  // file status, and keeps the pane open for its screen to be read.
  std::string NotingStatus(const std::string& command) const {
    return command + "; echo $? > " + File("status") + "; sleep 600";
  }

 private:
  std::string path;
};
