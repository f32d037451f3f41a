// The in-memory console: a tiny terminal emulator that keeps the screen as a
// grid of cells, so that tests read rows and the cursor, never escape strings.
#include "memory_device.h"

#include <algorithm>

#include "console/character_set.h"

MemoryDevice::MemoryDevice(int width, int height)
    : width(width), height(height), cells(static_cast<std::size_t>(width * height), 0) {}

void MemoryDevice::Type(std::string_view bytes) {
  for (char byte : bytes) input.push_back({Event::Byte, static_cast<unsigned char>(byte)});
}

void MemoryDevice::Pause() { input.push_back({Event::Wait, Forever}); }

void MemoryDevice::Gap(int milliseconds) { input.push_back({Event::Wait, milliseconds}); }

void MemoryDevice::Resize(int newWidth, int newHeight) { input.push_back({Event::Lost, newWidth, newHeight}); }

// A wait with no time limit sees every gap pass; a timed one runs out at a
// gap at least as long as itself. Past the last byte every read, timed or
// not, finds the end of input, as a descriptor or a pipe gives it.
int MemoryDevice::ReadByte(int timeoutMs) {
  if (timeoutMs < 0) {
    while (!input.empty() && input.front().kind == Event::Wait) input.pop_front();
    waits.push_back(Lines());
    if (input.empty() && idle) idle();
  }
  if (input.empty()) return EndOfInput;
  Event next = input.front();
  input.pop_front();
  switch (next.kind) {
    case Event::Byte: return next.value;
    case Event::Wait:
      if (next.value == Forever || next.value >= timeoutMs) return NoByte;
      return ReadByte(timeoutMs - next.value);
    case Event::Lost:
      width = next.value;
      height = next.height;
      cells.assign(static_cast<std::size_t>(width * height), 0);
      cursorRow = std::min(cursorRow, height - 1);
      cursorColumn = std::min(cursorColumn, width - 1);
      return ScreenLost;
  }
  return NoByte;
}

std::string MemoryDevice::Line(int row) const {
  auto begin = cells.begin() + (row - 1) * width;
  auto written = std::find_if(std::make_reverse_iterator(begin + width), std::make_reverse_iterator(begin),
                              [](char32_t cell) { return cell != 0; });
  std::string text;
  for (auto cell = begin; cell != written.base(); ++cell) {
    char utf8[3];
    text.append(utf8, EncodeUtf8(*cell == 0 ? U' ' : *cell, utf8));
  }
  return text;
}

std::vector<std::string> MemoryDevice::Lines() const {
  std::vector<std::string> lines;
  for (int row = 1; row <= height; ++row) lines.push_back(Line(row));
  return lines;
}

void MemoryDevice::Write(const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (pendingBytes > 0) {
      pendingPoint = (pendingPoint << 6) | (byte & 0x3F);
      if (--pendingBytes == 0) Print(pendingPoint);
    } else if (byte == '\r') {
      cursorColumn = 0;
    } else if (byte == '\n') {
      LineFeed();
    } else if (byte >= 0xC0) {
      pendingBytes = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
      pendingPoint = byte & (byte >= 0xF0 ? 0x07 : byte >= 0xE0 ? 0x0F : 0x1F);
    } else {
      Print(byte);
    }
  }
}

// Auto-wrap is off: a character at the last column overwrites it.
void MemoryDevice::Print(char32_t character) {
  cells[static_cast<std::size_t>(cursorRow) * static_cast<std::size_t>(width) +
        static_cast<std::size_t>(cursorColumn)] = character;
  if (cursorColumn < width - 1) ++cursorColumn;
}

void MemoryDevice::LineFeed() {
  if (cursorRow < height - 1) {
    ++cursorRow;
    return;
  }
  std::copy(cells.begin() + width, cells.end(), cells.begin());
  std::fill(cells.end() - width, cells.end(), 0);
}

void MemoryDevice::Clear() {
  cleared.push_back(Lines());
  ++clears;
  std::fill(cells.begin(), cells.end(), 0);
  cursorRow = cursorColumn = 0;
}
