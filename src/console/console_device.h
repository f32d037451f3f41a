// The seam under the console operations: clear, write text, read a key, tell
// the window's size. Each platform's console is one device (a POSIX terminal,
// the Windows console); the in-memory screen that tests use is another.
#pragma once

#include <cstddef>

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
  // The most bytes the console hands to one Write.
  static constexpr std::size_t LargestWrite = 512;

  // Writes UTF-8 text at the cursor, rows ended by CR LF; the console has
  // done the wrapping. At most LargestWrite bytes, and never a UTF-8
  // character cut in two. It is on the screen on return.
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

// Routes the console operations to device, with the cursor at column 1 and
// an empty screen; nullptr leaves the console with no device. The device
// must outlive its use.
void UseConsoleDevice(ConsoleDevice* device);

// Draws the screen again at once, as after ScreenLost, if no console
// operation is under way, and says whether it did: for a platform console
// that learns of a lost screen in a signal handler, while the game may be
// busy elsewhere (the computer's search).
bool RedrawIfIdle();
