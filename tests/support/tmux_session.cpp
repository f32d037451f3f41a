// The tmux driver: every call is one tmux command on the session's own server.
#include "tmux_session.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The programs these tests start must meet a closed pipe as a user's shell
// would let them, whatever this process was started with.
const bool PipeSignalReset = std::signal(SIGPIPE, SIG_DFL) != SIG_ERR;

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Separates the pane's text from the cursor line in one capture.
constexpr char CursorMark[] = "@@cursor ";

// A new folder under TMPDIR (or /tmp), for this process alone.
std::string NewFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lukuruutu-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

}   // namespace

std::string ProgramUnderTest() {
  const char* other = std::getenv("LUKURUUTU_PROGRAM");
  return other != nullptr ? other : LUKURUUTU_BINARY;
}

bool UnderWine() { return ProgramUnderTest().find("wine") != std::string::npos; }

std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  pclose(pipe);
  return output;
}

// The whole score line: both labels, and the cursor already below it, so
// that the last score (written at once) and the line end are out too.
bool TmuxAvailable() { return PipeSignalReset && Shell("command -v tmux >/dev/null 2>&1 && echo yes") == "yes\n"; }

// The server's socket lies in a folder of the session's own, which goes with
// it: tmux leaves a socket behind after kill-server.
TmuxSession::TmuxSession(const std::string& command, int width, int height) {
  folder = NewFolder();
  socket = folder + "/tmux";
  Tmux("-f /dev/null new-session -d -s game -x " + std::to_string(width) + " -y " + std::to_string(height) + " " +
       Quote("exec sh -c " + Quote(command)));
  Tmux("set-option -g remain-on-exit on");
}

TmuxSession::~TmuxSession() {
  Tmux("kill-server");
  Shell("rm -rf " + Quote(folder));
}

std::string TmuxSession::Tmux(const std::string& arguments) {
  return Shell("tmux -S " + Quote(socket) + " " + arguments + " 2>/dev/null");
}

void TmuxSession::SendKeys(const std::string& names) { Tmux("send-keys -t game " + names); }

void TmuxSession::SendText(const std::string& text) { Tmux("send-keys -t game -l " + Quote(text)); }

Capture TmuxSession::Read() {
  std::string text =
      Tmux("capture-pane -p -t game \\; display -p -t game '" + std::string(CursorMark) + "#{cursor_y} #{cursor_x}'");
  Capture capture;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string row = text.substr(start, end - start);
    if (row.rfind(CursorMark, 0) == 0) {
      if (std::sscanf(row.c_str() + sizeof CursorMark - 1, "%d %d", &capture.cursorRow, &capture.cursorColumn) == 2) {
        ++capture.cursorRow;
        ++capture.cursorColumn;
      }
      continue;
    }
    row.erase(row.find_last_not_of(' ') + 1);
    capture.rows.push_back(row);
  }
  return capture;
}

bool TmuxSession::AutoWrap() { return Tmux("display -p -t game '#{wrap_flag}'") == "1\n"; }

std::string TmuxSession::Tty() {
  std::string tty = Tmux("display -p -t game '#{pane_tty}'");
  if (!tty.empty() && tty.back() == '\n') tty.pop_back();
  return tty;
}

bool TmuxSession::Settled(const Capture& capture) {
  if (!UnderWine()) return true;
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  Capture later = Read();
  return later == capture;
}

Scratch::Scratch() : path(NewFolder()) {}

Scratch::~Scratch() { Shell("rm -rf " + Quote(path)); }

std::string Scratch::Read(const std::string& name) const {
  std::ifstream file(File(name));
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

int Scratch::AwaitNumber(const std::string& name) const {
  int number = -1;
  Eventually([&] {
    std::istringstream text(Read(name));
    int read = 0;
    if (!(text >> read)) return false;
    number = read;
    return true;
  });
  return number;
}
