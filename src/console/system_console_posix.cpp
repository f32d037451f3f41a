// The console on the process's own terminal: the device that the console
// operations write to and read keys from. Nothing here runs in a signal
// handler but Write, Width and Height, which the continue handler reaches
// through RedrawIfIdle only while no console operation is under way; the
// terminal's modes and the handlers are terminal_state_posix.cpp's.
#include "console/system_console.h"

#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "console/byte_stream_device.h"
#include "console/console.h"
#include "console/escape_sequences.h"
#include "console/terminal_state_posix.h"

namespace {

// How often a wait for a key in the background looks whether the game has
// been brought to the foreground.
constexpr int ForegroundLookMs = 100;
// The size of output that is no terminal, and of a terminal that will not say.
constexpr int AssumedWidth = 80;
constexpr int AssumedHeight = 25;

int MillisecondsUntil(const timespec& deadline) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long left = (deadline.tv_sec - now.tv_sec) * 1000LL + (deadline.tv_nsec - now.tv_nsec) / 1000000;
  return left > 0 ? static_cast<int>(left) : 0;
}

// Keys read from the terminal while a write waited for it to take the
// output, oldest first, for the key waits to hand out before any others.
// Writes add to it, the continue handler's redraw among them (which runs
// only while no console operation is under way, so never beside another
// write nor during a key wait); the key waits take from it. Each index is
// changed by one side only.
class TypedAhead {
 public:
  bool Empty() const { return taken == added; }
  // Keeps byte, or drops it when Capacity keys wait: a paste longer than
  // that, typed while the terminal would not take the game's output, loses
  // its end.
  void Add(unsigned char byte) {
    const std::sig_atomic_t next = (added + 1) % Slots;
    if (next == taken) return;
    bytes[added] = byte;
    added = next;
  }
  int Take(unsigned char* into, std::size_t size) {
    std::size_t count = 0;
    for (; count < size && !Empty(); ++count) {
      into[count] = bytes[taken];
      taken = (taken + 1) % Slots;
    }
    return static_cast<int>(count);
  }

 private:
  static constexpr int Capacity = 16384;
  // One slot more than it holds: an empty slot tells a full ring from an
  // empty one, with each index written by one side only.
  static constexpr int Slots = Capacity + 1;
  unsigned char bytes[Slots];
  volatile std::sig_atomic_t taken = 0;
  volatile std::sig_atomic_t added = 0;
};

class TerminalDevice final : public BlockReadingDevice {
 public:
  void Clear() override { Write(ClearAndHome.data(), ClearAndHome.size()); }

  // From the background, the game stops until it is in the foreground again
  // rather than draw over the shell. While the terminal does not take the
  // output, the keys typed meanwhile are taken in: a full input queue would
  // keep the terminal from ever seeing the quit key.
  void Write(const char* bytes, std::size_t count) override {
    if (OutputIsTerminal() && MayBeInBackground()) AwaitForeground(StandardOutput);
    bool readKeys = InputIsTerminal();
    while (count > 0) {
      ssize_t written = WriteOutput(bytes, count);
      if (written < 0 && errno == EAGAIN) {
        readKeys = readKeys && InForegroundOn(StandardInput);
        pollfd ready[2] = {{OutputFd(), POLLOUT, 0}, {readKeys ? StandardInput : -1, POLLIN, 0}};
        Retry([&] { return poll(ready, 2, -1); });
        if (ready[1].revents != 0) readKeys = TakeInTypedKeys();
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

  void Close() override { GiveUpTerminal(); }

 protected:
  int WaitForInput(int timeoutMs) override { return typedAhead.Empty() ? WaitForTerminal(timeoutMs) : Ready; }

  int ReadAvailable(unsigned char* into, std::size_t size) override {
    return typedAhead.Empty() ? ReadTerminal(into, size) : typedAhead.Take(into, size);
  }

 private:
  // Ready input is read only in the foreground: from the background the
  // game stops until brought back, and then finds the screen lost.
  int ReadTerminal(unsigned char* into, std::size_t size) {
    if (InputIsTerminal() && !AwaitForeground(StandardInput)) return 0;
    ssize_t got;
    while ((got = Retry([&] { return read(StandardInput, into, size); })) < 0 && errno == EAGAIN) {
      pollfd ready{StandardInput, POLLIN, 0};
      Retry([&] { return poll(&ready, 1, -1); });
    }
    return got > 0 ? static_cast<int>(got) : 0;   // end of file, or a terminal that hung up
  }

  // Ready once input can be read; NoByte when timeoutMs (unless negative)
  // has passed first; ScreenLost when a handler has noted that first, or
  // when the game has come back to the foreground: a shell's fg sends no
  // signal to a job that runs in the background, so the wait looks.
  int WaitForTerminal(int timeoutMs) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += (timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000L;
    }
    for (;;) {
      const bool background = InputIsTerminal() && !InForegroundOn(StandardInput);
      int wait = timeoutMs < 0 ? -1 : MillisecondsUntil(deadline);
      if (background && (wait < 0 || wait > ForegroundLookMs)) wait = ForegroundLookMs;
      // From the background the input is not looked at: the keys there are
      // the shell's, and reading them would stop the game (SIGTTIN) just as
      // the shell's fg, which sends no continue, meant to bring it back.
      pollfd ready[2] = {{background ? -1 : StandardInput, POLLIN, 0}, {ScreenLostFd(), POLLIN, 0}};
      // After a signal the wait starts over, for what is left of the time,
      // and looks again where the game now is: a stop and a bg may lie between.
      int events = poll(ready, 2, wait);
      if (events < 0) continue;
      // Keys first: a redraw can wait for them, and continues that come
      // faster than a redraw must not keep the game from its keys.
      if (events > 0 && ready[0].revents != 0) return Ready;
      if (events > 0 && ready[1].revents != 0) {
        char notes[64];
        while (read(ScreenLostFd(), notes, sizeof notes) > 0) {
        }
        return ScreenLost;
      }
      if (background && InForegroundOn(StandardInput)) {
        TakeTerminalAgain();
        return ScreenLost;
      }
      if (timeoutMs >= 0 && MillisecondsUntil(deadline) == 0) return NoByte;
    }
  }

  // Whether the terminal may be read on: false once it has ended.
  bool TakeInTypedKeys() {
    unsigned char keys[256];
    ssize_t got = Retry([&] { return read(StandardInput, keys, sizeof keys); });
    for (ssize_t i = 0; i < got; ++i) typedAhead.Add(keys[i]);
    return got > 0 || (got < 0 && errno == EAGAIN);
  }

  void ReadSize() {
    if (!OutputIsTerminal() || !TakeSizeStale()) return;
    winsize size{};
    bool known = ioctl(StandardOutput, TIOCGWINSZ, &size) == 0;
    width = known && size.ws_col > 0 ? size.ws_col : AssumedWidth;
    height = known && size.ws_row > 0 ? size.ws_row : AssumedHeight;
  }

  int width = AssumedWidth;   // the window's size when last asked
  int height = AssumedHeight;
  TypedAhead typedAhead;
};

TerminalDevice Terminal;

void GiveUpAtExit() { GiveUpTerminal(); }

}   // namespace

void OpenSystemConsole() {
  StartTerminal();
  (void)std::atexit(GiveUpAtExit);   // fails only past 32 registrations
  UseConsoleDevice(&Terminal);
}
