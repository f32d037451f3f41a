// The seam under the console operations: clear, write text, read a key, tell
// the window's size. Each platform's console is one device (a POSIX terminal,
// the Windows console); the in-memory screen that tests use is another.
#pragma once

#include <cstddef>

#include "console/key_decoder.h"

class ConsoleDevice {
 public:
  // ReadKey: input has ended, and every key before the end has been read.
  static constexpr int EndOfInput = -2;
  // ReadKey: the window changed size, or the game was continued after a
  // stop: the screen must be drawn again.
  static constexpr int ScreenLost = -3;

  virtual ~ConsoleDevice() = default;

  // Clears the window and puts the cursor in its top-left corner.
  virtual void Clear() = 0;
  // Writes UTF-8 text at the cursor, rows ended by CR LF; the console has
  // done the wrapping. It is on the screen on return.
  virtual void Write(const char* text, std::size_t count) = 0;
  // Waits, with no time limit, for the next key code 0..255 (a key without a
  // character gives 0, and the next call its second code), or EndOfInput or
  // ScreenLost.
  virtual int ReadKey() = 0;
  // The window's width and height in character cells, each at least 1.
  virtual int Width() = 0;
  virtual int Height() = 0;
  // Called once ReadKey has said EndOfInput.
  [[noreturn]] virtual void InputEnded() = 0;
  // Gives back whatever the device changed; called from every way out.
  virtual void Close() {}
};

// A device whose keys arrive as the bytes a terminal sends: escape sequences
// and UTF-8, decoded into key codes here.
class ByteStreamDevice : public ConsoleDevice {
 public:
  int ReadKey() override;

 protected:
  static constexpr int NoByte = -1;   // ReadByte: the wait ran out

  // The next input byte 0..255, or NoByte when timeoutMs (unless negative)
  // passed first, or EndOfInput, or ScreenLost.
  virtual int ReadByte(int timeoutMs) = 0;

 private:
  KeyDecoder decoder;   // holds a key's second code between calls
};

// Routes the console operations to device, with the cursor at column 1 and
// an empty screen; nullptr leaves the console with no device. The device
// must outlive its use.
void UseConsoleDevice(ConsoleDevice* device);
