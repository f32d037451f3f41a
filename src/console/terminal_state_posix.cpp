// The terminal's state, and everything that may run in a signal handler.
// While the game runs the terminal is raw (no echo, no line editing, no flow
// control, Ctrl+C and Ctrl+Z plain keys) and its auto-wrap is off. Every way
// out gives the terminal back as it was found: the keys still waiting on it
// are discarded (so that the shell does not run them), the mode and
// auto-wrap are restored, and only then does the process end. That holds for
// the normal end, exit(), end of input, every signal that ends the process
// and every signal that stops it.
//
// Job control: the terminal is taken only while the game is in the
// foreground process group, and its mode is saved each time it is taken;
// touching it from the background would stop the game (SIGTTOU) and would
// save a mode that belongs to the shell's line editor.
//
// The rule that makes the handlers safe: the terminal's state is changed
// only by TakeTerminal and GiveBackTerminal, and never by two of them at
// once. The main line calls them with every signal blocked; the handlers
// that call them run with every signal blocked (their sa_mask is full), and
// the stop handler lets its own signal through only after the give-back, to
// stop on it.
//
// clang-format off
// | variable               | written by                             | read by             | why that is safe          |
// |------------------------|----------------------------------------|---------------------|---------------------------|
// | InputTerminal,         | StartTerminal, before any handler is   | all                 | never written again       |
// | OutputTerminal,        | installed                              |                     |                           |
// | GameOutput,            |                                        |                     |                           |
// | OutputSocket           |                                        |                     |                           |
// | SavedMode, RawMode     | TakeTerminal                           | GiveBackTerminal    | the rule above            |
// | RawModeSet,            | TakeTerminal sets them before the      | both                | the rule above;           |
// | AutoWrapIsOff          | change; GiveBackTerminal clears after  |                     | sig_atomic_t              |
// | GivenUp                | GiveUpTerminal, signals blocked        | the handlers        | set once, never cleared   |
// | Stopped                | StopOnSignal sets, ResumeOnSignal      | ResumeOnSignal      | both run with every       |
// |                        | clears it                              |                     | signal blocked            |
// | InBackground           | StartTerminal, TakeTerminalAgain (both | MayBeInBackground   | sig_atomic_t; a stale one |
// |                        | signals blocked); ResumeOnSignal       |                     | costs one look more       |
// | SizeStale              | handlers set it; TakeSizeStale clears  | TakeSizeStale       | sig_atomic_t; a lost clear|
// |                        |                                        |                     | costs one size query more |
// | ScreenLostRead, ~Write | StartTerminal, before the handlers     | handlers write, the | non-blocking; a full pipe |
// |                        |                                        | device reads        | already holds the note    |
// | GameTail, ~Count       | WriteOutput, signals blocked; an       | both                | an ending handler never   |
// |                        | ending handler finishing it            |                     | returns to the game       |
// | SequenceTail, ~Count   | WriteSequence; WriteOutput, signals    | both                | the rule above            |
// |                        | blocked                                |                     |                           |
// | Held, HeldFrom         | WriteOutput, signals blocked           | WriteOutput         | one write at a time       |
// clang-format on
//
// No escape sequence of a handler's lands inside one of the game's
// characters or sequences that a write cut short: the stop and continue
// handlers wait while the game's output stands inside one, and an ending
// handler writes its rest first. A handler's sequence cut short is finished
// before the game's next byte.
//
// The handlers call only async-signal-safe functions: tcgetpgrp, getpgrp,
// tcgetattr, tcsetattr, tcflush, write, send, read, poll, fcntl, sigaction,
// sigprocmask, sigpending, raise and errno (the continue handler's redraw reaches write,
// poll and read through the terminal device); and setrlimit and ioctl (the
// redraw's TIOCGWINSZ), which POSIX does not list but which are plain system
// calls on Linux and the BSDs, with no lock or buffer in the C library. The
// continue handler draws the screen again through the console only when no
// console operation is under way (RedrawIfIdle), with ending signals let
// through, so that a stalled terminal cannot keep it.
#include "console/terminal_state_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <termios.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "console/console.h"
#include "console/console_device.h"
#include "console/escape_sequences.h"

namespace {

constexpr char QuitKey = 0x1C;   // Ctrl+backslash

// Keys still arriving at the end, as a paste does, are read and dropped until
// none has come for QuietMs, for DrainMs at the most.
constexpr int QuietMs = 100;
constexpr int DrainMs = 2000;
// The final give-back waits this long, at the most, for a terminal that reads
// slowly to take its last bytes.
constexpr int LastBytesMs = 1000;
// A hard limit on CPU time ends the process with SIGKILL, which gives the
// terminal no chance; the game ends itself this long before it.
constexpr long CpuMarginMs = 100;

bool InputTerminal = false;
bool OutputTerminal = false;
int GameOutput = -1;                            // the output opened anew, non-blocking; -1 when it is not
bool OutputSocket = false;                      // standard output is a socket: written without waiting by send
termios SavedMode;                              // the terminal's mode as the game last found it
termios RawMode;                                // the mode the game plays in
volatile std::sig_atomic_t RawModeSet = 0;      // RawMode may be in force: SavedMode must return
volatile std::sig_atomic_t AutoWrapIsOff = 0;   // auto-wrap may be off: it must come back on
volatile std::sig_atomic_t GivenUp = 0;         // the game is ending: the terminal stays given back
volatile std::sig_atomic_t Stopped = 0;         // the game stopped itself: the next continue draws anew
volatile std::sig_atomic_t InBackground = 0;    // the game may be in the background: output must look first
volatile std::sig_atomic_t SizeStale = 1;       // the window may have changed size
int ScreenLostRead = -1;
int ScreenLostWrite = -1;
// The rest of a character or an escape sequence that a write cut short,
// which must reach the terminal before any other byte does: the game's own
// (in the buffer that its write is still working through), or a handler's.
const char* volatile GameTail = nullptr;
volatile std::sig_atomic_t GameTailCount = 0;
const char* volatile SequenceTail = nullptr;
volatile std::sig_atomic_t SequenceTailCount = 0;
// While the game's output stands inside a character, the handlers that
// write and go on playing wait: the signals, and the mask they were held
// from (the main line's own, or a handler's whose redraw was cut).
constexpr int HeldSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};
bool Held = false;
sigset_t HeldFrom;

// Every signal blocked for the life of a scope: the main line's changes of
// the terminal's state run so, and so does a handler's part that must.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
  }
  ~AllSignalsBlocked() { sigprocmask(SIG_SETMASK, &before, nullptr); }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t before;
};

int MillisecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000);
}

// ---- Writing to the terminal: the handlers' sequences, never inside a character -----------------

// A write to fd that does not wait: fd is non-blocking, or it is a socket,
// which send is told not to wait on, whatever its flags, which are shared.
ssize_t WriteWithoutWaiting(int fd, const char* bytes, std::size_t count) {
  return OutputSocket && fd == StandardOutput ? send(fd, bytes, count, MSG_DONTWAIT) : write(fd, bytes, count);
}

// Waits for the terminal to take the bytes for waitMs at the most (none, in
// a handler), and says how many it took: with its output stalled, what does
// not fit then is given up, so that no way out can hang here. The
// descriptor is the game's own, so its O_NONBLOCK is nobody else's; only
// where the terminal could not be opened anew is the shared one switched
// for the write, and then a SIGSTOP in between could leave it so.
std::size_t WriteWaitingAtMost(int waitMs, const char* bytes, std::size_t count) {
  int fd = GameOutput;
  int flags = 0;
  if (fd < 0 && OutputSocket) {
    fd = StandardOutput;
  } else if (fd < 0) {
    fd = StandardOutput;
    flags = fcntl(fd, F_GETFL);
    if (flags < 0) return 0;
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  }
  timespec start{};
  if (waitMs > 0) clock_gettime(CLOCK_MONOTONIC, &start);
  std::size_t taken = 0;
  while (taken < count) {
    ssize_t written = Retry([&] { return WriteWithoutWaiting(fd, bytes + taken, count - taken); });
    if (written < 0 && errno == EAGAIN && waitMs > 0) {
      const int left = waitMs - MillisecondsSince(start);
      pollfd ready{fd, POLLOUT, 0};
      if (left > 0 && Retry([&] { return poll(&ready, 1, left); }) > 0) continue;
    }
    if (written <= 0) break;
    taken += static_cast<std::size_t>(written);
  }
  if (fd == StandardOutput && !OutputSocket) fcntl(fd, F_SETFL, flags);
  return taken;
}

// Writes what is left of a cut character or sequence; whether it is all out.
bool FinishTail(int waitMs, const char* volatile& tail, volatile std::sig_atomic_t& count) {
  if (count == 0) return true;
  const std::size_t taken = WriteWaitingAtMost(waitMs, tail, static_cast<std::size_t>(count));
  tail = tail + taken;
  count = count - static_cast<std::sig_atomic_t>(taken);
  return count == 0;
}

// A handler's sequence, never inside a character: after the rest of one
// that a write cut short (the game's only where the game is ending, for the
// others wait while it is cut), or not at all. Cut short itself, its rest
// goes out before the game's next byte.
void WriteSequence(int waitMs, std::string_view sequence) {
  if (!FinishTail(waitMs, GameTail, GameTailCount) || !FinishTail(waitMs, SequenceTail, SequenceTailCount)) return;
  const std::size_t taken = WriteWaitingAtMost(waitMs, sequence.data(), sequence.size());
  if (taken > 0 && taken < sequence.size()) {
    SequenceTail = sequence.data() + taken;
    SequenceTailCount = static_cast<std::sig_atomic_t>(sequence.size() - taken);
  }
}

// The length of the character or escape sequence that bytes begin with, at
// most count: the game writes UTF-8 and CSI sequences (ESC [, parameters,
// a final byte).
std::size_t UnitLength(const char* bytes, std::size_t count) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 1;
  if (lead == 0x1b && count > 1 && bytes[1] == '[') {
    length = 2;
    while (length < count && static_cast<unsigned char>(bytes[length]) - 0x20U < 0x20U) ++length;
    ++length;
  } else if (lead >= 0xc0) {
    length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
  }
  return length < count ? length : count;
}

// ---- The terminal's mode, taken and given back --------------------------------------------------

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

// TCSANOW, never TCSAFLUSH: keys typed ahead must survive every change of mode.
void TakeTerminal() {
  if (GivenUp != 0) return;
  if (InputTerminal && InForegroundOn(StandardInput) &&
      (RawModeSet != 0 || tcgetattr(StandardInput, &SavedMode) == 0)) {
    if (RawModeSet == 0) RawMode = MakeRawMode(SavedMode);
    RawModeSet = 1;
    tcsetattr(StandardInput, TCSANOW, &RawMode);
  }
  if (OutputTerminal && InForegroundOn(StandardOutput)) {
    AutoWrapIsOff = 1;
    WriteSequence(0, AutoWrapOff);
  }
}

// From the background the terminal is the shell's, in the shell's mode; it
// is left alone. A handler gives the last bytes no time (waitMs 0): the
// game must end, or stop, at once.
void GiveBackTerminal(int waitMs) {
  if (InputTerminal && InForegroundOn(StandardInput)) {
    tcflush(StandardInput, TCIFLUSH);   // keys typed for the game are not the shell's
    if (RawModeSet != 0) {
      tcsetattr(StandardInput, TCSANOW, &SavedMode);
      RawModeSet = 0;
    }
  }
  if (AutoWrapIsOff != 0 && InForegroundOn(StandardOutput)) {
    WriteSequence(waitMs, AutoWrapOn);
    AutoWrapIsOff = 0;
  }
}

// ---- The signal handlers ------------------------------------------------------------------------

// Whether the game is out of the terminal's foreground, as output sees it.
void LookWhetherInBackground() { InBackground = OutputTerminal && !InForegroundOn(StandardOutput) ? 1 : 0; }

void NoteScreenLost() {
  SizeStale = 1;
  char note = 1;
  (void)!write(ScreenLostWrite, &note, 1);   // a full pipe has the note already
}

void SetHandler(int signal, void (*handler)(int), bool blockAll) {
  struct sigaction action {};
  action.sa_handler = handler;
  if (blockAll)
    sigfillset(&action.sa_mask);
  else
    sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void SetDefault(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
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

// The signals that stop the process by default: from the keyboard (sent
// from outside here, for Ctrl+Z is a key), and for touching the terminal
// from the background.
constexpr int StoppingSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The terminal back as it was, then the signal's own default action. The
// quit key is the game's way to end at once, and the limit on CPU time one
// the user set, not crashes: they leave no core file. In the handlers a
// failed call has no better outcome than carrying on.
void EndOnSignal(int signal) {
  GiveBackTerminal(0);
  if (signal == SIGQUIT || signal == SIGXCPU) {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
  }
  SetDefault(signal);
  (void)raise(signal);   // delivered, and fatal, as the handler returns
}

// The CPU-time alarm, set short of a hard limit: the end that the soft
// limit's SIGXCPU would have been.
void EndOnCpuLimit(int) { EndOnSignal(SIGXCPU); }

// The terminal back, then the stop itself, with every other signal still
// blocked: one that comes while stopped (TERM, or bash's kill %1) is
// delivered as the game continues, and ends it then.
//
// A game whose process group is orphaned (it leads its own session, as the
// command of a terminal window or of a tmux pane does) is never stopped:
// the kernel drops the signal, and no continue follows, which would take the
// terminal again. Nothing could continue such a game anyway, so it takes
// the terminal back at once and plays on, as the person at that terminal
// expects of a game that has not stopped. A continue that came while it
// was stopped is pending here, blocked, and takes the terminal itself.
void StopOnSignal(int signal) {
  int savedErrno = errno;
  GiveBackTerminal(0);
  SetDefault(signal);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  Stopped = 1;
  (void)raise(signal);   // the process stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  SetHandler(signal, StopOnSignal, true);
  sigset_t pending;
  if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 0) {
    Stopped = 0;
    TakeTerminal();
  }
  errno = savedErrno;
}

// Continued in the foreground, the game takes the terminal again, saving the
// mode the shell left it in, and draws its screen again: after a stop of its
// own at once, whatever the main line is doing (the computer's search, say),
// unless a console operation is under way; otherwise, and after any other
// continue, as soon as the console next waits for a key (at once, when a
// key wait is what is under way: the note wakes it). Continued in the
// background (bg, or kill %1, which sends TERM and then CONT) it leaves the
// terminal and the screen alone, so that it is never stopped for touching
// them and a pending TERM ends it at once.
void ResumeOnSignal(int) {
  int savedErrno = errno;
  LookWhetherInBackground();
  TakeTerminal();
  const bool wasStopped = Stopped != 0;
  if (GivenUp == 0 && InBackground == 0) {
    Stopped = 0;
    SizeStale = 1;
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : EndingSignals) sigaddset(&ending, signal);
    sigprocmask(SIG_UNBLOCK, &ending, nullptr);
    if (!(wasStopped && OutputTerminal && RedrawIfIdle())) NoteScreenLost();
  }
  errno = savedErrno;
}

void NoteResize(int) {
  int savedErrno = errno;
  NoteScreenLost();
  errno = savedErrno;
}

// A signal the process was started to ignore, or one a debugging runtime
// already watches, is left alone.
bool Unclaimed(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
}

void InstallHandlers() {
  // One ending at a time: a second signal waits until the first has given
  // the terminal back, and then never comes, for the first ends the process.
  for (int signal : EndingSignals)
    if (Unclaimed(signal)) SetHandler(signal, EndOnSignal, true);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
    if (Unclaimed(signal)) SetHandler(signal, EndOnSignal, true);
  for (int signal : StoppingSignals)
    if (Unclaimed(signal)) SetHandler(signal, StopOnSignal, true);
  SetHandler(SIGCONT, ResumeOnSignal, true);
  SetHandler(SIGWINCH, NoteResize, false);
}

// ---- Start-up -----------------------------------------------------------------------------------

// Descriptors 0 to 2 that are closed would be taken by the first files the
// game opens, its own pipe among them; /dev/null in their place makes a
// closed input an ended one and a closed output a sink.
void OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
      }
    }
}

// A terminal on standard input that is not this session's can never be
// ours: its foreground is another session's, and job control cannot bring
// the game there.
void RefuseAForeignTerminal() {
  if (!InputTerminal || tcgetpgrp(StandardInput) >= 0 || errno != ENOTTY) return;
  (void)std::fputs(
      "lukuruutu: standard input is a terminal, but not this session's controlling terminal; "
      "start the game from the terminal it is to play on\n",
      stderr);
  std::exit(ConsoleEndedStatus);
}

void OpenScreenLostPipe() {
  int notes[2];
  if (pipe(notes) != 0) return;
  for (int end : notes) {
    fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  ScreenLostRead = notes[0];
  ScreenLostWrite = notes[1];
}

// The game's own descriptor of its output, non-blocking, where that output
// is a terminal or a pipe: a write can then wait for a reader that has
// stalled and take the keys typed meanwhile, and the handlers' writes change
// no flag of the descriptor that the shell shares. Linux's /proc opens a
// pipe anew, and a terminal that has no name in /dev (a chroot, a mount
// namespace without the pty's entry) all the same. Other output, or where
// it cannot be opened so, is written as it is; a socket, which cannot be
// opened anew, is written by send, told each time not to wait.
void OpenGameOutput() {
  struct stat output {};
  const bool known = fstat(StandardOutput, &output) == 0;
  const bool pipe = known && S_ISFIFO(output.st_mode);
  OutputSocket = known && S_ISSOCK(output.st_mode);
  if (!OutputTerminal && !pipe) return;
  constexpr int Flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const char* path = OutputTerminal ? ttyname(StandardOutput) : nullptr;
  if (path != nullptr) GameOutput = open(path, Flags);
  if (GameOutput < 0) GameOutput = open("/proc/self/fd/1", Flags);
}

// Under a hard limit on CPU time (a shell's ulimit -t sets the soft and the
// hard limit together) the kernel's SIGKILL would leave the terminal raw: a
// profiling alarm, which counts the same time, ends the game just before.
void AlarmBeforeTheCpuLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_CPU, &limit) != 0 || limit.rlim_max == RLIM_INFINITY || !Unclaimed(SIGPROF)) return;
  rusage used{};
  getrusage(RUSAGE_SELF, &used);
  long usedMs =
      (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000L + (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000L;
  long leftMs = static_cast<long>(limit.rlim_max) * 1000L - usedMs - CpuMarginMs;
  if (leftMs < 1) leftMs = 1;
  SetHandler(SIGPROF, EndOnCpuLimit, true);
  itimerval alarm{{0, 0}, {leftMs / 1000, (leftMs % 1000) * 1000}};
  setitimer(ITIMER_PROF, &alarm, nullptr);
}

// ---- The end ------------------------------------------------------------------------------------

// Reads and drops input until it has been quiet for QuietMs: the rest of a
// paste that the terminal emulator still holds would otherwise reach the
// shell once the game is gone.
void DrainInput() {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  char dropped[4096];
  for (;;) {
    pollfd ready{StandardInput, POLLIN, 0};
    if (Retry([&] { return poll(&ready, 1, QuietMs); }) <= 0) return;
    if (read(StandardInput, dropped, sizeof dropped) <= 0) return;
    if (MillisecondsSince(start) >= DrainMs) return;
  }
}

}   // namespace

// ---- What the header declares -------------------------------------------------------------------

bool InForegroundOn(int terminalFd) { return tcgetpgrp(terminalFd) == getpgrp(); }

void StartTerminal() {
  OpenStandardDescriptors();
  InputTerminal = isatty(StandardInput) == 1;
  OutputTerminal = isatty(StandardOutput) == 1;
  RefuseAForeignTerminal();
  OpenScreenLostPipe();
  OpenGameOutput();
  AlarmBeforeTheCpuLimit();   // first: it claims SIGPROF before the ending signals are handled
  InstallHandlers();
  // Started in the background, the game waits, stopped, until it is brought
  // to the foreground, as a read of the terminal would make it.
  if (InputTerminal) AwaitForeground(StandardInput);
  AllSignalsBlocked blocked;
  LookWhetherInBackground();
  TakeTerminal();
}

void GiveUpTerminal() {
  AllSignalsBlocked blocked;
  if (GivenUp != 0) return;
  GivenUp = 1;
  if (InputTerminal && RawModeSet != 0 && InForegroundOn(StandardInput)) DrainInput();
  GiveBackTerminal(LastBytesMs);
}

void TakeTerminalAgain() {
  AllSignalsBlocked blocked;
  InBackground = 0;
  TakeTerminal();
  SizeStale = 1;
}

bool MayBeInBackground() { return InBackground != 0; }

bool AwaitForeground(int fd) {
  pid_t foreground = tcgetpgrp(fd);
  if (foreground < 0 || foreground == getpgrp()) return true;
  // With SIGTTIN or SIGTTOU ignored, the game plays on without the terminal.
  struct sigaction stop {};
  sigaction(fd == StandardInput ? SIGTTIN : SIGTTOU, nullptr, &stop);
  if (stop.sa_handler == SIG_IGN) return true;
  // An orphaned group is never stopped: the kernel drops the signal.
  (void)raise(fd == StandardInput ? SIGTTIN : SIGTTOU);
  return InForegroundOn(fd);
}

int ScreenLostFd() { return ScreenLostRead; }

int OutputFd() { return GameOutput >= 0 ? GameOutput : StandardOutput; }

ssize_t WriteOutput(const char* bytes, std::size_t count) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  ssize_t written = -1;
  errno = EAGAIN;
  if (FinishTail(0, SequenceTail, SequenceTailCount)) written = WriteWithoutWaiting(OutputFd(), bytes, count);
  const int writeErrno = errno;
  // A tail of the game's own is the start of bytes: the unit after it
  // starts at a boundary.
  const std::size_t done = written > 0 ? static_cast<std::size_t>(written) : 0;
  std::size_t boundary = static_cast<std::size_t>(GameTailCount);
  while (boundary < done) boundary += UnitLength(bytes + boundary, count - boundary);
  GameTail = bytes + done;
  GameTailCount = static_cast<std::sig_atomic_t>(boundary > done ? boundary - done : 0);
  if (GameTailCount > 0 && !Held) {
    HeldFrom = before;
    Held = true;
    for (int signal : HeldSignals) sigaddset(&before, signal);
  } else if (GameTailCount == 0 && Held) {
    before = HeldFrom;
    Held = false;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = writeErrno;
  return written;
}

bool InputIsTerminal() { return InputTerminal; }
bool OutputIsTerminal() { return OutputTerminal; }

bool TakeSizeStale() {
  if (SizeStale == 0) return false;
  SizeStale = 0;
  return true;
}
