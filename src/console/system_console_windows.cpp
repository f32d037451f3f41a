// The console on Windows: the console window of the process, through the
// console API rather than escape sequences, which not every console
// understands. Text goes out in UTF-16, so that "ä" is right whatever the
// console's code page; keys come in as key events, mapped to codes by the same
// table as a terminal's (key_event_codes.h). While the game runs, Ctrl+C is an
// ordinary key (processed input off) and the console does not wrap at the
// last column (the console operations do); every way out, Ctrl+Break and the
// closing of the window among them, first discards the keys still waiting and
// puts the modes back as they were found.
//
// Standard input or output redirected to a file or a pipe is a plain byte
// stream, as on POSIX systems: keys are the bytes read, and output is UTF-8.
#include <windows.h>

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "console/byte_stream_device.h"
#include "console/console.h"
#include "console/escape_sequences.h"
#include "console/key_event_codes.h"
#include "console/system_console.h"

namespace {

// A build for the tests reads every pipe through the reader thread: the
// pipes of Wine, under which the tests run, can be looked into, so the
// thread would otherwise never run there.
#ifdef LUKURUUTU_PIPE_READER_ALWAYS
constexpr bool ReaderForEveryPipe = true;
#else
constexpr bool ReaderForEveryPipe = false;
#endif

static_assert(windows::VkUp == VK_UP && windows::VkF12 == VK_F12 && windows::VkClear == VK_CLEAR);
static_assert(windows::VkLWin == VK_LWIN && windows::VkRWin == VK_RWIN && windows::VkLShift == VK_LSHIFT &&
              windows::VkRMenu == VK_RMENU);
static_assert(windows::ShiftPressed == SHIFT_PRESSED && windows::LeftCtrlPressed == LEFT_CTRL_PRESSED &&
              windows::RightAltPressed == RIGHT_ALT_PRESSED);

// The size of output that is no console.
constexpr int AssumedWidth = 80;
constexpr int AssumedHeight = 25;

HANDLE Input = INVALID_HANDLE_VALUE;
HANDLE Output = INVALID_HANDLE_VALUE;
bool InputIsConsole = false;
bool OutputIsConsole = false;
// What the control handler shares with the main thread. The handler runs on
// a thread of its own, at any moment, so:
//
// | variable                   | written by                       | read by          | why that is safe            |
// |----------------------------|----------------------------------|------------------|-----------------------------|
// | Input, Output,             | OpenSystemConsole, before the    | both             | never written again         |
// | InputIsConsole, ...Output, | handler is set                   |                  |                             |
// | SavedInputMode, ...Output  |                                  |                  |                             |
// | ModesSet                   | TakeConsole sets it before the   | GiveBackConsole  | one atomic exchange decides |
// |                            | change; GiveBackConsole clears it|                  | who gives back              |
// | GivenUp                    | GiveBackConsole, first           | TakeConsole      | set once, never cleared     |
//
// A give-back that runs while TakeConsole is changing the modes leaves
// GivenUp set, and TakeConsole then gives them back once more itself.
DWORD SavedInputMode = 0;   // the modes as the game found them
DWORD SavedOutputMode = 0;
volatile LONG ModesSet = 0;   // the game's modes may be in force: they must be given back
volatile LONG GivenUp = 0;    // the process is ending: the modes stay given back

// Reads standard input on a thread of its own, into a buffer that the main
// thread takes from, so that the main thread can wait for bytes with a time
// limit where the handle itself cannot be waited on or looked into.
class PipeReader {
 public:
  bool Started() const { return thread != nullptr; }

  // Starts the thread; false when it cannot be.
  bool Start() {
    InitializeCriticalSection(&lock);
    arrived = CreateEventW(nullptr, TRUE, FALSE, nullptr);   // bytes or the end: stays set until taken
    room = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (arrived != nullptr && room != nullptr) thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    return Started();
  }

  // Whether bytes, or the end, are there within timeoutMs (for ever if negative).
  bool Wait(int timeoutMs) {
    return WaitForSingleObject(arrived, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
  }

  // The bytes that have come, up to size of them, once there are any; 0 at the end.
  int Take(unsigned char* into, std::size_t size) {
    Wait(-1);
    EnterCriticalSection(&lock);
    const std::size_t taken = size < count ? size : count;
    std::memcpy(into, buffer, taken);
    std::memmove(buffer, buffer + taken, count - taken);
    count -= taken;
    if (count == 0 && !ended) ResetEvent(arrived);
    LeaveCriticalSection(&lock);
    SetEvent(room);
    return static_cast<int>(taken);
  }

 private:
  static DWORD WINAPI Run(void* self) {
    static_cast<PipeReader*>(self)->Read();
    return 0;
  }

  void Read() {
    for (;;) {
      EnterCriticalSection(&lock);
      const std::size_t free = sizeof buffer - count;
      LeaveCriticalSection(&lock);
      if (free == 0) {
        WaitForSingleObject(room, INFINITE);
        continue;
      }
      unsigned char chunk[sizeof buffer];
      DWORD got = 0;
      const bool read = ReadFile(Input, chunk, static_cast<DWORD>(free), &got, nullptr) != 0 && got > 0;
      // The event is set under the lock: set after it, it could follow a
      // take of these very bytes, and tell of bytes that are gone.
      EnterCriticalSection(&lock);
      std::memcpy(buffer + count, chunk, got);
      count += got;
      ended = !read;
      SetEvent(arrived);
      LeaveCriticalSection(&lock);
      if (!read) return;
    }
  }

  HANDLE thread = nullptr;
  HANDLE arrived = nullptr;
  HANDLE room = nullptr;
  CRITICAL_SECTION lock{};
  unsigned char buffer[4096];   // what has come and not yet been taken, oldest first
  std::size_t count = 0;        // the thread adds, the main thread takes: under lock
  bool ended = false;
};

void RestoreModes() {
  if (InputIsConsole) {
    FlushConsoleInputBuffer(Input);   // keys typed for the game are not the shell's
    SetConsoleMode(Input, SavedInputMode);
  }
  if (OutputIsConsole) SetConsoleMode(Output, SavedOutputMode);
}

void GiveBackConsole() {
  InterlockedExchange(&GivenUp, 1);
  if (InterlockedExchange(&ModesSet, 0) == 0) return;
  RestoreModes();
}

void GiveBackAtExit() { GiveBackConsole(); }

// Ctrl+Break, the closing of the window, logoff and shutdown: the modes back,
// then the system's own handling, which ends the process at once.
BOOL WINAPI OnControlEvent(DWORD) {
  GiveBackConsole();
  return FALSE;
}

void TakeConsole() {
  InterlockedExchange(&ModesSet, 1);
  if (InputIsConsole) {
    DWORD mode = SavedInputMode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
    SetConsoleMode(Input, mode | ENABLE_WINDOW_INPUT);   // size changes come as events
  }
  if (OutputIsConsole) SetConsoleMode(Output, (SavedOutputMode | ENABLE_PROCESSED_OUTPUT) & ~ENABLE_WRAP_AT_EOL_OUTPUT);
  if (GivenUp != 0) RestoreModes();
}

// The visible part of the screen buffer.
SMALL_RECT Window() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(Output, &info);
  return info.srWindow;
}

class WindowsConsole final : public BlockReadingDevice {
 public:
  void Clear() override {
    // Output that is no console gets what a terminal takes.
    if (!OutputIsConsole) return WriteBytes(ClearAndHome.data(), ClearAndHome.size());
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(Output, &info);
    const SMALL_RECT& window = info.srWindow;
    const int columns = window.Right - window.Left + 1;
    const auto width = static_cast<DWORD>(columns);
    for (SHORT row = window.Top; row <= window.Bottom; ++row) {
      DWORD done = 0;
      FillConsoleOutputCharacterW(Output, L' ', width, COORD{window.Left, row}, &done);
      FillConsoleOutputAttribute(Output, info.wAttributes, width, COORD{window.Left, row}, &done);
    }
    SetConsoleCursorPosition(Output, COORD{window.Left, window.Top});
    TakeSize(window);
  }

  void Write(const char* text, std::size_t count) override {
    if (!OutputIsConsole) return WriteBytes(text, count);
    // UTF-8 never takes fewer bytes than UTF-16 takes code units.
    assert(count <= LargestWrite);
    wchar_t wide[LargestWrite];
    int length = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(count), wide, static_cast<int>(LargestWrite));
    DWORD written = 0;
    if (length > 0 && !WriteConsoleW(Output, wide, static_cast<DWORD>(length), &written, nullptr))
      std::exit(ConsoleEndedStatus);
    ReadSize();
  }

  int ReadKey() override {
    if (!InputIsConsole) return ByteStreamDevice::ReadKey();
    while (head == tail) {
      INPUT_RECORD record{};
      DWORD read = 0;
      if (!ReadConsoleInputW(Input, &record, 1, &read)) return EndOfInput;
      if (read == 0) continue;
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        ReadSize();
        return ScreenLost;
      }
      if (record.EventType == KEY_EVENT) Queue(record.Event.KeyEvent);
    }
    return codes[head++ % QueueSize];
  }

  // The size as it was after the last write: asking the console for it at
  // every character would cost a call to the console each.
  int Width() override { return width; }
  int Height() override { return height; }

  // Asks the console for the window's size.
  void ReadSize() {
    if (OutputIsConsole) TakeSize(Window());
  }

  void Close() override { GiveBackConsole(); }

 protected:
  // Redirected input: a file is read as it is; a pipe is waited on, since
  // its handle cannot be, by looking into it until the time has passed. A
  // pipe that cannot be looked into (Wine's, on a Unix pipe) is read from
  // then on by a thread of its own, which the wait waits on.
  int WaitForInput(int timeoutMs) override {
    if (reader.Started()) return reader.Wait(timeoutMs) ? Ready : NoByte;
    if (GetFileType(Input) != FILE_TYPE_PIPE || (timeoutMs < 0 && !ReaderForEveryPipe)) return Ready;
    switch (ReaderForEveryPipe ? Pipe::Unseen : LookIntoPipe(timeoutMs)) {
      case Pipe::HasBytes: return Ready;
      case Pipe::Empty: return NoByte;
      case Pipe::Unseen: break;
    }
    if (reader.Start()) return reader.Wait(timeoutMs) ? Ready : NoByte;
    if (timeoutMs < 0) return Ready;
    // Without a thread the wait is bounded all the same, at a cost: a byte
    // that came meanwhile is taken for the next key's.
    Sleep(static_cast<DWORD>(timeoutMs));
    return NoByte;
  }

  int ReadAvailable(unsigned char* into, std::size_t size) override {
    if (reader.Started()) return reader.Take(into, size);
    DWORD got = 0;
    if (!ReadFile(Input, into, static_cast<DWORD>(size), &got, nullptr)) return 0;
    return static_cast<int>(got);
  }

 private:
  void TakeSize(const SMALL_RECT& window) {
    width = window.Right >= window.Left ? window.Right - window.Left + 1 : AssumedWidth;
    height = window.Bottom >= window.Top ? window.Bottom - window.Top + 1 : AssumedHeight;
  }

  static constexpr unsigned QueueSize = 64;   // codes of key events, repeats included

  enum class Pipe { HasBytes, Empty, Unseen };

  // Whether bytes come within timeoutMs. A broken pipe has them: the read
  // that follows finds its end.
  static Pipe LookIntoPipe(int timeoutMs) {
    for (DWORD begin = GetTickCount();;) {
      DWORD waiting = 0;
      if (PeekNamedPipe(Input, nullptr, 0, nullptr, &waiting, nullptr)) {
        if (waiting > 0) return Pipe::HasBytes;
      } else {
        return GetLastError() == ERROR_BROKEN_PIPE ? Pipe::HasBytes : Pipe::Unseen;
      }
      if (GetTickCount() - begin >= static_cast<DWORD>(timeoutMs)) return Pipe::Empty;
      Sleep(5);
    }
  }

  static void WriteBytes(const char* bytes, std::size_t count) {
    while (count > 0) {
      DWORD written = 0;
      if (!WriteFile(Output, bytes, static_cast<DWORD>(count), &written, nullptr) || written == 0)
        std::exit(ConsoleEndedStatus);
      bytes += written;
      count -= written;
    }
  }

  // Each press of a held key counts, as the event's repeat count says; what
  // does not fit in the queue is dropped, as a full keyboard buffer drops it.
  void Queue(const KEY_EVENT_RECORD& event) {
    KeyPress press{event.bKeyDown != 0, event.wVirtualKeyCode, static_cast<char16_t>(event.uChar.UnicodeChar),
                   event.dwControlKeyState};
    std::uint8_t pressCodes[2];
    int count = CodesOfKeyPress(press, pressCodes);
    for (WORD repeat = 0; repeat < event.wRepeatCount; ++repeat)
      for (int i = 0; i < count && tail - head < QueueSize; ++i) codes[tail++ % QueueSize] = pressCodes[i];
  }

  PipeReader reader;
  std::uint8_t codes[QueueSize] = {};   // key codes not yet handed out
  unsigned head = 0;                    // the next to hand out; tail - head are waiting
  unsigned tail = 0;
  int width = AssumedWidth;   // the window's size after the last write
  int height = AssumedHeight;
};

WindowsConsole Console;

}   // namespace

void OpenSystemConsole() {
  Input = GetStdHandle(STD_INPUT_HANDLE);
  Output = GetStdHandle(STD_OUTPUT_HANDLE);
  InputIsConsole = GetConsoleMode(Input, &SavedInputMode) != 0;
  OutputIsConsole = GetConsoleMode(Output, &SavedOutputMode) != 0;
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
  (void)std::atexit(GiveBackAtExit);   // fails only past 32 registrations
  TakeConsole();
  Console.ReadSize();
  UseConsoleDevice(&Console);
}
