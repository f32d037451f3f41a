// The tmux driver: every call is one tmux command on the session's own server.
#include "tmux_session.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

namespace {

// Single quotes keep the shell from expanding anything inside; an embedded quote closes the
// string, adds an escaped one and reopens it, so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

// Returns standard output only. The exit status is dropped, and a failed popen gives the same
// empty string as a silent command.
std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  pclose(pipe);
  return output;
}

TmuxSession::TmuxSession(const std::string& command, int width, int height) {
  static int sessions = 0;
  // The process id separates test programs running at once, the counter the sessions within one,
  // so kill-server ends just this session.
  server = "lukuruutu-test-" + std::to_string(getpid()) + "-" + std::to_string(sessions++);
  // Two shells read the command, popen's and the one tmux starts, hence a layer of quotes for
  // each.
  Tmux("-f /dev/null new-session -d -s game -x " + std::to_string(width) + " -y " + std::to_string(height) +
       " " + Quote("exec sh -c " + Quote(command)));
  // Keeps the pane after its command ends, so its last screen can still be read.
  Tmux("set-option -g remain-on-exit on");
}

TmuxSession::~TmuxSession() { Tmux("kill-server"); }

std::string TmuxSession::Tmux(const std::string& arguments) {
  return Shell("tmux -L " + server + " " + arguments + " 2>/dev/null");
}

void TmuxSession::SendKeys(const std::string& names) { Tmux("send-keys -t game " + names); }

// With -l tmux types the text literally; through SendKeys, "Escape" would be the key.
void TmuxSession::SendText(const std::string& text) { Tmux("send-keys -t game -l " + Quote(text)); }

std::vector<std::string> TmuxSession::Screen() {
  std::string text = Tmux("capture-pane -p -t game");
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string row = text.substr(start, end - start);
    // On a blank row the search gives npos, and adding 1 wraps to 0, erasing the whole row.
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

// tmux counts from 0, callers from 1.
int TmuxSession::CursorRow() { return std::stoi(Tmux("display -p -t game '#{cursor_y}'")) + 1; }
int TmuxSession::CursorColumn() { return std::stoi(Tmux("display -p -t game '#{cursor_x}'")) + 1; }
bool TmuxSession::AutoWrap() { return Tmux("display -p -t game '#{wrap_flag}'") == "1\n"; }

std::string TmuxSession::Tty() {
  std::string tty = Tmux("display -p -t game '#{pane_tty}'");
  if (!tty.empty() && tty.back() == '\n') tty.pop_back();
  return tty;
}

// Polls, so a state shorter than the 20 ms pause can be missed.
bool TmuxSession::WaitFor(const std::function<bool(const std::vector<std::string>&)>& done,
                          std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done(Screen())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Fills grid as it goes: a false return may leave earlier rows already written.
bool ReadGrid(const std::vector<std::string>& screen, Grid& grid) {
  if (screen.size() < 22) return false;
  for (int row = 1; row <= BoardSize; ++row) {
    std::string line = screen[static_cast<std::size_t>(5 + 2 * (row - 1))];
    if (line.size() > 61 || line.substr(0, 7) != "    " + std::to_string(row) + " !") return false;
    // Restores the trailing blanks Screen() trimmed, so empty last columns still compare as six
    // spaces.
    line.resize(61, ' ');
    for (int column = 1; column <= BoardSize; ++column) {
      // Column 1 starts at offset 7, just after the "!"; column 9 ends at 61.
      std::string field = line.substr(static_cast<std::size_t>(6 * column + 1), 6);
      if (field == "      ")
        grid(row, column) = EmptyCell;
      else if (field == "  ####")
        grid(row, column) = MarkerCell;
      else
        grid(row, column) = static_cast<CellValue>(std::stoi(field));
    }
  }
  return true;
}
