// The text of the exhausted-memory report, the same on every platform:
// "Runtime error 203 at $" and the failing code address, then one "  $" line
// for each call-stack frame from the failing one on (ten at most), then an
// empty line, every line ending in CR LF. It is made in a fixed buffer:
// there is no memory to be had for it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int OutOfMemoryStatus = 203;
constexpr int ReportedFrames = 10;

struct OutOfMemoryReport {
  char text[2 + 32 + ReportedFrames * 13 + 2];   // a line end, the first line, the frames', the empty line
  std::size_t length;
};

// The report for the frames' code addresses (offsets from the executable's
// load address, the failing frame first, at most ReportedFrames), beginning
// with a line end of its own when onANewLine.
OutOfMemoryReport FormatOutOfMemoryReport(const std::uintptr_t* frames, int count, bool onANewLine);
