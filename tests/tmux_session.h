// A terminal for tests of the built program: a tmux session on a private
// server, driven with send-keys and read with capture-pane.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "game/game_state.h"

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

  std::vector<std::string> Screen();   // every row, trailing blanks removed
  int CursorRow();                     // 1-based
  int CursorColumn();                  // 1-based
  bool AutoWrap();                     // the terminal's wrap mode
  std::string Tty();                   // the pane's terminal device

  // Polls the screen until done(screen) holds; false on timeout.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // Runs a tmux command on this session's server and returns its output.
  std::string Tmux(const std::string& arguments);

 private:
  std::string server;   // the -L socket name
};

// Reads the grid off the game's screen (row lines 6, 8, ..., 22): a number,
// an empty field or the marker's "####" in each cell. False when a row line
// is not (yet) what the game draws there.
bool ReadGrid(const std::vector<std::string>& screen, Grid& grid);

// Runs a shell command and returns what it printed.
std::string Shell(const std::string& command);
