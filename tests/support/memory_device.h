// An in-memory console for tests: a window of width x height character cells
// with a cursor, written as a terminal is (UTF-8 text, CR, LF), with
// auto-wrap off as the game sets it. Keys are the bytes a terminal sends,
// typed into a queue; reading past its end ends the input.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/byte_stream_device.h"

// Thrown by InputEnded: a test's keys have run out.
struct InputExhausted {};

class MemoryDevice : public ByteStreamDevice {
 public:
  MemoryDevice(int width, int height);

  // Queues bytes as if typed; Pause() lets a wait for more bytes run out
  // there, Gap(ms) only a wait shorter than ms.
  void Type(std::string_view bytes);
  void Pause();
  void Gap(int milliseconds);
  // Queues a loss of the screen, read as ScreenLost: a change of the window's
  // size (the cells are lost, as a terminal that does not reflow loses them),
  // or, with the same size, a continue after a stop while the shell drew over it.
  void Resize(int newWidth, int newHeight);
  void LoseScreen() { Resize(width, height); }
  bool AllTyped() const { return input.empty(); }
  // Called when a key is awaited and none is queued, to type more: a test's
  // player. Input ends when it types nothing.
  void WhenIdle(std::function<void()> player) { idle = std::move(player); }

  // The text of row 1..height in UTF-8, up to its last cell written since the
  // last clear (blanks written count; cells never written do not).
  std::string Line(int row) const;
  std::vector<std::string> Lines() const;                 // every row, as Line gives it
  int CursorRow() const { return cursorRow + 1; }         // 1..height
  int CursorColumn() const { return cursorColumn + 1; }   // 1..width
  int Clears() const { return clears; }
  // The screen as it stood each time a key was waited for (no timeout).
  const std::vector<std::vector<std::string>>& ScreensAtKeyWaits() const { return waits; }
  // The screen as it stood just before each clear.
  const std::vector<std::vector<std::string>>& ScreensBeforeClears() const { return cleared; }

  void Clear() override;
  void Write(const char* bytes, std::size_t count) override;
  int Width() override { return width; }
  int Height() override { return height; }
  [[noreturn]] void InputEnded() override { throw InputExhausted{}; }

 protected:
  int ReadByte(int timeoutMs) override;

 private:
  // What is queued: a typed byte, a wait, or a loss of the screen.
  struct Event {
    enum Kind { Byte, Wait, Lost } kind;
    int value;        // the byte; the wait in milliseconds (Forever: always runs out); the new width
    int height = 0;   // Lost: the new height
  };
  static constexpr int Forever = -1;

  void Print(char32_t character);
  void LineFeed();

  int width, height;
  std::vector<char32_t> cells;   // row by row; 0 = never written since the last clear
  int cursorRow = 0, cursorColumn = 0;
  int clears = 0;
  std::deque<Event> input;      // typed bytes, waits and losses of the screen
  std::function<void()> idle;   // types more keys when the queue runs dry
  // A UTF-8 character begun in one write and finished in a later one.
  char32_t pendingPoint = 0;
  int pendingBytes = 0;
  std::vector<std::vector<std::string>> waits, cleared;
};
