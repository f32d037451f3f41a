// The console on the process's own terminal, through POSIX termios. While the
// game runs the terminal is raw (no echo, no line editing, no flow control,
// Ctrl+C and Ctrl+Z plain keys) and its auto-wrap is off. Every way out gives
// the terminal back as it was found: the keys still waiting on it are
// discarded (so that the shell does not run them), the mode and auto-wrap are
// restored, and only then does the process end. That holds for the normal
// end, exit(), end of input, and every signal that ends or stops the process.
//
// Job control: the terminal is taken only while the game is in the
// foreground process group, and its mode is saved each time it is taken;
// touching it from the background would stop the game (SIGTTOU) and would
// save a mode that belongs to the shell's line editor. After a continue, and
// after the window changes size, the console is told to draw the screen again.
//
// Escape sequences written here: ESC [ ? 7 l (auto-wrap off), ESC [ ? 7 h (on),
// ESC [ H (cursor home) and ESC [ 2 J (clear).
#include "console/system_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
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
constexpr char ClearAndHome[] = "\x1b[H\x1b[2J";
// The size of output that is no terminal, and of a terminal that will not say.
constexpr int AssumedWidth = 80;
constexpr int AssumedHeight = 25;
constexpr char QuitKey = 0x1C;   // Ctrl+backslash

// Shared with the signal handlers; the flags they write are sig_atomic_t.
termios SavedMode;   // the terminal's mode as the game last found it
termios RawMode;     // the mode the game plays in
bool InputIsTerminal = false;
bool OutputIsTerminal = false;
volatile std::sig_atomic_t RawModeSet = 0;      // RawMode is in force and SavedMode must return
volatile std::sig_atomic_t AutoWrapIsOff = 0;   // the game turned auto-wrap off: it must come back on
volatile std::sig_atomic_t SizeStale = 1;       // the window may have changed size
// A pipe that the handlers write a byte into when the screen has been lost,
// so that a wait for a key wakes up, whenever the signal came.
int ScreenLostRead = -1;
int ScreenLostWrite = -1;

// Retries a system call that a signal interrupted; the one place that does.
template <typename Call>
auto Retry(Call call) {
  decltype(call()) result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

// Whether this process's group is the terminal's foreground process group:
// only then may it touch the terminal without being stopped for it.
bool Owns(int terminalFd) { return tcgetpgrp(terminalFd) == getpgrp(); }

// Async-signal-safe, and never waits: with the terminal's output stalled, the
// bytes that do not fit now are given up, so that no way out can hang here.
void WriteWithoutWaiting(const char* bytes, std::size_t count) {
  int flags = fcntl(OutputFd, F_GETFL);
  if (flags < 0) return;
  fcntl(OutputFd, F_SETFL, flags | O_NONBLOCK);
  while (count > 0) {
    ssize_t written = Retry([&] { return write(OutputFd, bytes, count); });
    if (written <= 0) break;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  fcntl(OutputFd, F_SETFL, flags);   // the file description is the shell's too
}

termios MakeRawMode(termios mode) {
  mode.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_cflag |= CS8;
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  // Signals stay on for the quit key alone; NOFLSH keeps typed-ahead keys
  // when it is pressed (every way out discards them itself).
  mode.c_lflag |= ISIG | NOFLSH;
  mode.c_cc[VINTR] = _POSIX_VDISABLE;
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  mode.c_cc[VQUIT] = QuitKey;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

// Async-signal-safe: only tcgetpgrp, tcgetattr, tcsetattr, fcntl and write(2).
// TCSANOW, never TCSAFLUSH: keys typed ahead must survive every change of mode.
void TakeTerminal() {
  if (InputIsTerminal && Owns(InputFd) && (RawModeSet != 0 || tcgetattr(InputFd, &SavedMode) == 0)) {
    if (RawModeSet == 0) RawMode = MakeRawMode(SavedMode);
    if (tcsetattr(InputFd, TCSANOW, &RawMode) == 0) RawModeSet = 1;
  }
  if (OutputIsTerminal && Owns(OutputFd)) {
    WriteWithoutWaiting(DisableAutoWrap, sizeof DisableAutoWrap - 1);
    AutoWrapIsOff = 1;
  }
}

// Async-signal-safe. From the background the terminal is the shell's, in the
// shell's mode; it is left alone.
void GiveBackTerminal() {
  if (InputIsTerminal && Owns(InputFd)) {
    tcflush(InputFd, TCIFLUSH);   // keys typed for the game are not the shell's
    if (RawModeSet != 0) {
      tcsetattr(InputFd, TCSANOW, &SavedMode);
      RawModeSet = 0;
    }
  }
  if (AutoWrapIsOff != 0 && Owns(OutputFd)) {
    WriteWithoutWaiting(EnableAutoWrap, sizeof EnableAutoWrap - 1);
    AutoWrapIsOff = 0;
  }
}

void GiveBackAtExit() { GiveBackTerminal(); }

void NoteScreenLost() {
  SizeStale = 1;
  char note = 1;
  (void)!write(ScreenLostWrite, &note, 1);   // a full pipe has the note already
}

// Every signal whose default action ends the process.
constexpr int EndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The terminal back as it was, then the signal's own default action. The
// quit key is the game's way to end at once, not a crash: it leaves no core
// file. In the handlers a failed call has no better outcome than carrying on.
void EndOnSignal(int signal) {
  GiveBackTerminal();
  if (signal == SIGQUIT) {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
  }
  (void)std::signal(signal, SIG_DFL);
  (void)std::raise(signal);   // delivered, and fatal, as the handler returns
}

void StopOnSignal(int) {
  int savedErrno = errno;
  GiveBackTerminal();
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

// Continued in the foreground, the game takes the terminal again, saving the
// mode the shell left it in; continued in the background (bg, or kill %1,
// which sends TERM and then CONT) it leaves the terminal alone, so that it is
// never stopped for touching it and a pending TERM ends it at once.
void ResumeOnSignal(int) {
  int savedErrno = errno;
  TakeTerminal();
  NoteScreenLost();
  errno = savedErrno;
}

void NoteResize(int) {
  int savedErrno = errno;
  NoteScreenLost();
  errno = savedErrno;
}

void Handle(int signal, void (*handler)(int), bool keepIgnored, bool blockOthers) {
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) != 0) return;
  // A signal the process was started to ignore, or one a debugging runtime
  // already watches, is left alone.
  if (keepIgnored && current.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_handler = handler;
  if (blockOthers)
    sigfillset(&action.sa_mask);
  else
    sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void InstallHandlers() {
  // One ending at a time: a second signal waits until the first has given
  // the terminal back, and then never comes, for the first ends the process.
  for (int signal : EndingSignals) Handle(signal, EndOnSignal, true, true);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) Handle(signal, EndOnSignal, true, true);
  // A stop leaves every other signal free: TERM while stopped must still end it.
  Handle(SIGTSTP, StopOnSignal, true, false);
  Handle(SIGCONT, ResumeOnSignal, false, false);
  Handle(SIGWINCH, NoteResize, false, false);
}

// Started in the background, the game waits, stopped, until it is brought to
// the foreground, as a read of the terminal would make it; unless it may not
// be stopped that way, when it plays on without taking the terminal.
void WaitForTheForeground() {
  struct sigaction ttin {};
  sigaction(SIGTTIN, nullptr, &ttin);
  if (ttin.sa_handler == SIG_IGN) return;
  while (InputIsTerminal && !Owns(InputFd))
    if (std::raise(SIGTTIN) != 0) return;
}

int MillisecondsUntil(const timespec& deadline) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long left = (deadline.tv_sec - now.tv_sec) * 1000LL + (deadline.tv_nsec - now.tv_nsec) / 1000000;
  return left > 0 ? static_cast<int>(left) : 0;
}

class TerminalDevice final : public ByteStreamDevice {
 public:
  void Clear() override { Write(ClearAndHome, sizeof ClearAndHome - 1); }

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

  int Width() override {
    ReadSize();
    return width;
  }

  int Height() override {
    ReadSize();
    return height;
  }

  [[noreturn]] void InputEnded() override { std::exit(ConsoleEndedStatus); }

  void Close() override { GiveBackTerminal(); }

 protected:
  int ReadByte(int timeoutMs) override {
    if (start == end) {
      int waited = WaitForInput(timeoutMs);
      if (waited != Ready) return waited;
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

 private:
  static constexpr int Ready = 0;

  void ReadSize() {
    if (!OutputIsTerminal || SizeStale == 0) return;
    SizeStale = 0;
    winsize size{};
    bool known = ioctl(OutputFd, TIOCGWINSZ, &size) == 0;
    width = known && size.ws_col > 0 ? size.ws_col : AssumedWidth;
    height = known && size.ws_row > 0 ? size.ws_row : AssumedHeight;
  }

  // Ready once input can be read; NoByte when timeoutMs (unless negative)
  // has passed first; ScreenLost when a handler has noted that first.
  static int WaitForInput(int timeoutMs) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += (timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000L;
    }
    pollfd ready[2] = {{InputFd, POLLIN, 0}, {ScreenLostRead, POLLIN, 0}};
    // A retry after a signal waits only for what is left of the time.
    int events = Retry([&] { return poll(ready, 2, timeoutMs < 0 ? -1 : MillisecondsUntil(deadline)); });
    if (events > 0 && ready[1].revents != 0) {
      char notes[64];
      while (read(ScreenLostRead, notes, sizeof notes) > 0) {
      }
      return ScreenLost;
    }
    return events > 0 ? Ready : NoByte;
  }

  unsigned char buffer[64];   // bytes read but not yet handed out
  int start = 0;
  int end = 0;
  int width = AssumedWidth;   // the window's size when last asked
  int height = AssumedHeight;
};

TerminalDevice Terminal;

}   // namespace

void OpenSystemConsole() {
  InputIsTerminal = isatty(InputFd) == 1;
  OutputIsTerminal = isatty(OutputFd) == 1;
  int notes[2];
  if (pipe(notes) == 0) {
    for (int end : notes) fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    for (int end : notes) fcntl(end, F_SETFD, FD_CLOEXEC);
    ScreenLostRead = notes[0];
    ScreenLostWrite = notes[1];
  }
  WaitForTheForeground();
  InstallHandlers();
  (void)std::atexit(GiveBackAtExit);   // fails only past 32 registrations
  TakeTerminal();
  UseConsoleDevice(&Terminal);
}
