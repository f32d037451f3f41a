// The six console operations over a ConsoleDevice. The device does not wrap
// (a terminal's auto-wrap and a Windows console's wrap at the end of a line
// are off while the game runs), so the wrap after the last column is done
// here, against the device's width, the moment that column is written.
// What has been written since the last clear is remembered, so that the
// screen can be drawn again, at the window's new width, when it is lost.
// Nothing here takes memory from the heap: the game's only allocations are
// the search's records.
//
// A platform console may draw the screen again from a signal handler
// (RedrawIfIdle): every operation that changes what is remembered or where
// the cursor is, and every key wait, marks itself busy while it runs, and
// the handler draws only when none is.
#include "console/console.h"

#include <cassert>
#include <charconv>
#include <csignal>
#include <cstring>

#include "console/character_set.h"
#include "console/console_device.h"

namespace {

ConsoleDevice* Device = nullptr;   // where output goes and keys come from
int Column = 0;                    // the cursor's column, 0 = the first

// The bytes of the operation in progress, sent when full and at its end.
char Unsent[ConsoleDevice::LargestWrite];
std::size_t UnsentLength = 0;

// What has been drawn since the last clear, as Windows-1252 characters and
// LineEnd for each EndLine, newest last. Only the newest lines are kept: a
// line takes at least one row at any width, so no more lines than the window
// has rows can be on the screen; and no more than RedrawMemory bytes, enough
// for every cell of a window of 250,000 (1000 rows of 250).
constexpr char LineEnd = '\n';
char Drawn[RedrawMemory];
std::size_t DrawnLength = 0;
int DrawnLines = 0;   // LineEnds in Drawn

// Whether no operation is under way: zero until a device is in use.
volatile std::sig_atomic_t Idle = 0;

class Busy {
 public:
  Busy() { Idle = 0; }
  ~Busy() { Idle = 1; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
};

void Send() {
  if (UnsentLength > 0) Device->Write(Unsent, UnsentLength);
  UnsentLength = 0;
}

void Append(const char* bytes, std::size_t count) {
  if (UnsentLength + count > sizeof Unsent) Send();
  std::memcpy(Unsent + UnsentLength, bytes, count);
  UnsentLength += count;
}

void NewRow() {
  Append("\r\n", 2);
  Column = 0;
}

// Draws one character at the cursor by the wrap rules.
void Draw(unsigned char byte) {
  int width = Device->Width();
  if (Column >= width) NewRow();   // the window has narrowed under the cursor
  char utf8[3];
  Append(utf8, EncodeUtf8(ShownCodePoint(byte), utf8));
  if (++Column == width) NewRow();
}

void ForgetOldestLine() {
  const char* end = static_cast<const char*>(std::memchr(Drawn, LineEnd, DrawnLength));
  std::size_t dropped = end != nullptr ? static_cast<std::size_t>(end - Drawn) + 1 : DrawnLength;
  std::memmove(Drawn, Drawn + dropped, DrawnLength - dropped);
  DrawnLength -= dropped;
  if (end != nullptr) --DrawnLines;
}

void Remember(char byte) {
  if (DrawnLength == sizeof Drawn) ForgetOldestLine();
  Drawn[DrawnLength++] = byte;
  if (byte != LineEnd) return;
  ++DrawnLines;
  while (DrawnLines > Device->Height()) ForgetOldestLine();
}

// A text byte that is a line feed shows as "?" and is remembered as one, so
// that it is not taken for a line end.
void Put(unsigned char byte) {
  Remember(byte == static_cast<unsigned char>(LineEnd) ? '?' : static_cast<char>(byte));
  Draw(byte);
}

void PutBlanks(int count) {
  for (int i = 0; i < count; ++i) Put(' ');
}

// The screen anew at the window's present size: clear, then everything
// remembered, wrapped and scrolled as if it were written now.
void Redraw() {
  Device->Clear();
  Column = 0;
  for (std::size_t i = 0; i < DrawnLength; ++i) {
    if (Drawn[i] == LineEnd)
      NewRow();
    else
      Draw(static_cast<unsigned char>(Drawn[i]));
  }
  Send();
}

}   // namespace

void UseConsoleDevice(ConsoleDevice* device) {
  Idle = 0;
  Device = device;
  Column = 0;
  UnsentLength = 0;
  DrawnLength = 0;
  DrawnLines = 0;
  Idle = device != nullptr ? 1 : 0;
}

bool RedrawIfIdle() {
  if (Idle == 0) return false;
  Busy busy;
  Redraw();
  return true;
}

void ClearScreen() {
  Busy busy;
  Device->Clear();
  Column = 0;
  DrawnLength = 0;
  DrawnLines = 0;
}

void WriteText(std::string_view text, int width) {
  Busy busy;
  assert(text.size() <= 255);
  PutBlanks(width - static_cast<int>(text.size()));
  for (char byte : text) Put(static_cast<unsigned char>(byte));
  Send();
}

void WriteNumber(int value, int width) {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  WriteText(std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
}

void WriteChar(char character, int width) {
  Busy busy;
  PutBlanks(width - 1);
  Put(static_cast<unsigned char>(character));
  Send();
}

void EndLine() {
  Busy busy;
  Remember(LineEnd);
  NewRow();
  Send();
}

// A key wait is an operation under way too: a lost screen wakes it at once
// and it draws the screen again itself, on the main line, where a write
// that waits for the terminal still takes the keys typed meanwhile.
//
// On the page's key-wait list (web/CMakeLists.txt): a new name goes there too.
std::uint8_t GetKey() {
  for (;;) {
    int code;
    {
      Busy waiting;
      code = Device->ReadKey();
    }
    if (code >= 0) return static_cast<std::uint8_t>(code);
    if (code == ConsoleDevice::ScreenLost) {
      Busy busy;
      Redraw();
    } else {
      Device->InputEnded();
    }
  }
}

bool CursorAtLineStart() { return Column == 0; }

void CloseConsole() {
  if (Device != nullptr) Device->Close();
}
