// The six console operations over a ConsoleDevice. The terminal's own
// auto-wrap is off while the game runs, so the wrap after the last column is
// done here, against the device's width, the moment that column is written.
// Escape sequences written here: ESC [ H (cursor home), ESC [ 2 J (clear).
#include "console/console.h"

#include <cassert>
#include <charconv>
#include <string>

#include "console/console_device.h"
#include "console/key_decoder.h"
#include "console/windows1252.h"

namespace {

ConsoleDevice* Device = nullptr;   // where output goes and keys come from
int Column = 0;                    // the cursor's column, 0 = the first
KeyDecoder Decoder;                // holds a key's second code between calls
std::string Unsent;                // the bytes of the operation in progress

// Lone ESC or a sequence cut short: how long to wait for the rest of it.
constexpr int SequenceWaitMs = 50;

void NewRow() {
  Unsent += "\r\n";
  Column = 0;
}

void Put(unsigned char byte) {
  int width = Device->Width();
  if (Column >= width) NewRow();   // the window has narrowed under the cursor
  AppendUtf8(Unsent, byte);
  if (++Column == width) NewRow();
}

void PutBlanks(int count) {
  for (int i = 0; i < count; ++i) Put(' ');
}

// Ends every operation: what it wrote is on the screen when it returns.
void Send() {
  Device->Write(Unsent.data(), Unsent.size());
  Unsent.clear();
}

}   // namespace

void UseConsoleDevice(ConsoleDevice* device) {
  Device = device;
  Column = 0;
  Decoder = KeyDecoder();
  Unsent.clear();
}

void ClearScreen() {
  Unsent += "\x1b[H\x1b[2J";
  Column = 0;
  Send();
}

void WriteText(std::string_view text, int width) {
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
  PutBlanks(width - 1);
  Put(static_cast<unsigned char>(character));
  Send();
}

void EndLine() {
  NewRow();
  Send();
}

std::uint8_t GetKey() {
  while (!Decoder.HasKey()) {
    int byte = Device->ReadByte(Decoder.InSequence() ? SequenceWaitMs : -1);
    if (byte >= 0)
      Decoder.Feed(static_cast<std::uint8_t>(byte));
    else if (Decoder.InSequence())
      Decoder.Flush();
    else if (byte == ConsoleDevice::EndOfInput)
      Device->InputEnded();
  }
  return Decoder.TakeKey();
}

void CloseConsole() {
  if (Device != nullptr) Device->Close();
}
