// Formatting of the exhausted-memory report, shared by the platforms.
#include "search/out_of_memory_report.h"

#include <cstring>

namespace {

// Copies piece without its terminating zero, so length alone marks where the text ends.
void Add(OutOfMemoryReport& report, const char* piece) {
  std::size_t count = std::strlen(piece);
  std::memcpy(report.text + report.length, piece, count);
  report.length += count;
}

// Always eight digits, the low 32 bits from the top down: 0x1A2B becomes 00001A2B.
void AddAddress(OutOfMemoryReport& report, std::uintptr_t address) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) report.text[report.length++] = Hex[(address >> shift) & 0xF];
}

}   // namespace

// Ten frames and a leading line end fill the buffer exactly: 2 + 32 + 130 + 2 = 166 characters.
OutOfMemoryReport FormatOutOfMemoryReport(const std::uintptr_t* frames, int count, bool onANewLine) {
  OutOfMemoryReport report{};
  if (onANewLine) Add(report, "\r\n");
  Add(report, "Runtime error 203 at $");
  AddAddress(report, count > 0 ? frames[0] : 0);
  Add(report, "\r\n");
  for (int frame = 0; frame < count; ++frame) {
    Add(report, "  $");
    AddAddress(report, frames[frame]);
    Add(report, "\r\n");
  }
  Add(report, "\r\n");
  return report;
}
