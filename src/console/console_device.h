// The seam under the console operations: write bytes, read a byte with a
// timeout, tell the window's size. The process's terminal is one device; the
// in-memory screen that tests use is another.
#pragma once

#include <cstddef>

class ConsoleDevice {
 public:
  static constexpr int NoByte = -1;       // ReadByte: the wait ran out
  static constexpr int EndOfInput = -2;   // ReadByte: no byte will ever come
  static constexpr int ScreenLost = -3;   // ReadByte: the window changed size or the game was continued
                                          // after a stop: the screen must be drawn again

  virtual ~ConsoleDevice() = default;

  // Sends UTF-8 text and escape sequences; they are on the screen on return.
  virtual void Write(const char* bytes, std::size_t count) = 0;
  // The next input byte 0..255; waits at most timeoutMs (forever if negative).
  virtual int ReadByte(int timeoutMs) = 0;
  // The window's width and height in character cells, each at least 1.
  virtual int Width() = 0;
  virtual int Height() = 0;
  // Called once input has ended and every key before the end has been read.
  [[noreturn]] virtual void InputEnded() = 0;
  // Gives back whatever the device changed; called from every way out.
  virtual void Close() {}
};

// Routes the console operations to device, with the cursor at column 1, an
// empty screen and no key waiting; nullptr leaves the console with no device.
// The device must outlive its use.
void UseConsoleDevice(ConsoleDevice* device);
