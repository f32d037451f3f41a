// The console on the process's own terminal, through POSIX termios. While the
// game runs the terminal is raw (no echo, no line editing, no flow control,
// Ctrl+C and Ctrl+Z plain keys) and its auto-wrap is off; every way out puts
// both back: the normal end, exit(), end of input, and the signals that end or
// stop the process. Ctrl+\ stays the terminal's quit key and ends the game.
// Escape sequences written here: ESC [ ? 7 l (auto-wrap off), ESC [ ? 7 h (on).
#include "console/terminal_device.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "console/console.h"
#include "console/console_device.h"

namespace {

constexpr int InputFd = STDIN_FILENO;
constexpr int OutputFd = STDOUT_FILENO;
constexpr char DisableAutoWrap[] = "\x1b[?7l";
constexpr char EnableAutoWrap[] = "\x1b[?7h";
// The width of output that is no terminal, and of a terminal that will not say.
constexpr int AssumedWidth = 80;

// Shared with the signal handlers; the flags they write are sig_atomic_t.
termios SavedMode;   // the terminal's mode as the game found it
termios RawMode;     // the mode the game plays in
bool InputIsTerminal = false;
bool OutputIsTerminal = false;
volatile std::sig_atomic_t RawModeSet = 0;      // RawMode is in force and SavedMode must return
volatile std::sig_atomic_t AutoWrapIsOff = 0;   // the game turned auto-wrap off: it must come back on
volatile std::sig_atomic_t Suspended = 0;       // stopped by SIGTSTP, to be resumed on SIGCONT
volatile std::sig_atomic_t WidthStale = 1;      // the window may have been resized

// Retries a system call that a signal interrupted; the one place that does.
template <typename Call>
auto Retry(Call call) {
  decltype(call()) result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

// Async-signal-safe: only write(2) and tcsetattr(2).
void WriteQuietly(const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t written = Retry([&] { return write(OutputFd, bytes, count); });
    if (written <= 0) return;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

void RestoreTerminal() {
  if (RawModeSet) {
    tcsetattr(InputFd, TCSANOW, &SavedMode);
    RawModeSet = 0;
  }
  if (AutoWrapIsOff) {
    WriteQuietly(EnableAutoWrap, sizeof EnableAutoWrap - 1);
    AutoWrapIsOff = 0;
  }
}

// TCSANOW, never TCSAFLUSH: keys typed ahead must survive every mode change.
void EnterGameMode() {
  if (InputIsTerminal && tcsetattr(InputFd, TCSANOW, &RawMode) == 0) RawModeSet = 1;
  if (OutputIsTerminal) {
    WriteQuietly(DisableAutoWrap, sizeof DisableAutoWrap - 1);
    AutoWrapIsOff = 1;
  }
}

termios MakeRawMode(termios mode) {
  mode.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_cflag |= CS8;
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  // Signals stay on for the quit key alone; NOFLSH keeps typed-ahead keys when it is pressed.
  mode.c_lflag |= ISIG | NOFLSH;
  mode.c_cc[VINTR] = _POSIX_VDISABLE;
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  mode.c_cc[VQUIT] = 0x1C;   // Ctrl+backslash
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

// The terminal back as it was, then the signal's own default action.
// In the handlers a failed call has no better outcome than carrying on.
void EndOnSignal(int signal) {
  RestoreTerminal();
  (void)std::signal(signal, SIG_DFL);
  (void)std::raise(signal);   // delivered, and fatal, as the handler returns
}

void StopOnSignal(int) {
  int savedErrno = errno;
  RestoreTerminal();
  Suspended = 1;
  (void)std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  (void)std::raise(SIGTSTP);   // the process stops here until SIGCONT
  struct sigaction again {};
  again.sa_handler = StopOnSignal;
  sigemptyset(&again.sa_mask);
  again.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &again, nullptr);
  errno = savedErrno;
}

void ResumeOnSignal(int) {
  int savedErrno = errno;
  // After our own stop the mode was given back, and the shell may have changed
  // it since: take it as the mode to return to. After SIGSTOP it was never
  // given back, so only raw mode is set again.
  if (Suspended && InputIsTerminal && tcgetattr(InputFd, &SavedMode) == 0) RawMode = MakeRawMode(SavedMode);
  Suspended = 0;
  EnterGameMode();
  errno = savedErrno;
}

void NoteResize(int) { WidthStale = 1; }

void Handle(int signal, void (*handler)(int), bool keepIgnored) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  // A signal the process was started to ignore, or one a debugging runtime
  // already watches, is left alone.
  if (keepIgnored && current.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void InstallHandlers() {
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    Handle(signal, EndOnSignal, true);
  Handle(SIGTSTP, StopOnSignal, true);
  Handle(SIGCONT, ResumeOnSignal, false);
  Handle(SIGWINCH, NoteResize, false);
}

int MillisecondsUntil(const timespec& deadline) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long left = (deadline.tv_sec - now.tv_sec) * 1000LL + (deadline.tv_nsec - now.tv_nsec) / 1000000;
  return left > 0 ? static_cast<int>(left) : 0;
}

class TerminalDevice final : public ConsoleDevice {
 public:
  void Write(const char* bytes, std::size_t count) override {
    while (count > 0) {
      ssize_t written = Retry([&] { return write(OutputFd, bytes, count); });
      if (written < 0 && errno == EAGAIN) {
        pollfd ready{OutputFd, POLLOUT, 0};
        Retry([&] { return poll(&ready, 1, -1); });
        continue;
      }
      // The terminal has gone away: end now rather than write into nothing.
      if (written <= 0) std::exit(ConsoleEndedStatus);
      bytes += written;
      count -= static_cast<std::size_t>(written);
    }
  }

  int ReadByte(int timeoutMs) override {
    if (start == end) {
      if (timeoutMs >= 0 && !WaitForInput(timeoutMs)) return NoByte;
      ssize_t got;
      while ((got = Retry([&] { return read(InputFd, buffer, sizeof buffer); })) < 0 && errno == EAGAIN) {
        pollfd ready{InputFd, POLLIN, 0};
        Retry([&] { return poll(&ready, 1, -1); });
      }
      // End of file, or a terminal that has hung up.
      if (got <= 0) return EndOfInput;
      start = 0;
      end = static_cast<int>(got);
    }
    return buffer[start++];
  }

  int Width() override {
    if (!OutputIsTerminal) return AssumedWidth;
    if (WidthStale) {
      WidthStale = 0;
      winsize size{};
      width = ioctl(OutputFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : AssumedWidth;
    }
    return width;
  }

  [[noreturn]] void InputEnded() override { std::exit(ConsoleEndedStatus); }

  void Close() override { RestoreTerminal(); }

 private:
  static bool WaitForInput(int timeoutMs) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += (timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000L;
    }
    pollfd ready{InputFd, POLLIN, 0};
    // A retry after a signal waits only for what is left of the time.
    return Retry([&] { return poll(&ready, 1, MillisecondsUntil(deadline)); }) > 0;
  }

  unsigned char buffer[64];   // bytes read but not yet handed out
  int start = 0;
  int end = 0;
  int width = AssumedWidth;   // the window's width when last asked
};

TerminalDevice Terminal;

}   // namespace

void OpenTerminalConsole() {
  InputIsTerminal = isatty(InputFd) == 1 && tcgetattr(InputFd, &SavedMode) == 0;
  OutputIsTerminal = isatty(OutputFd) == 1;
  if (InputIsTerminal) RawMode = MakeRawMode(SavedMode);
  InstallHandlers();
  (void)std::atexit(RestoreTerminal);   // fails only past 32 registrations
  EnterGameMode();
  UseConsoleDevice(&Terminal);
}
