// The exhausted-memory report: "Runtime error 203 at $" and the failing code
// address, then one "  $" line for each call-stack frame from the failing one
// on (ten at most), then an empty line, every line ending in CR LF; exit 203.
// Addresses are offsets from the executable's load address, the form that
// addr2line -e lukuruutu takes. The report is made in a fixed buffer: there
// is no memory to be had for it.
#include "search/out_of_memory.h"

#include <sys/stat.h>
#include <unistd.h>
#include <unwind.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "game/attributes.h"

// Bounds of the executable's own code, from the GNU linker.
extern "C" const char __executable_start;   // NOLINT(bugprone-reserved-identifier): the linker's name
extern "C" const char etext;

namespace {

constexpr int ExitStatus = 203;
constexpr int MaxFrames = 10;

struct Trace {
  std::uintptr_t addresses[MaxFrames + 1];
  int count;
};

// Frame 0 is ReportOutOfMemory itself; the failing one, its caller, is next.
// The trace stops at the first frame outside the executable (the C library's
// start-up code).
_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* data) {
  auto& trace = *static_cast<Trace*>(data);
  // A return address points past its call; one less lies inside the call.
  std::uintptr_t address = _Unwind_GetIP(context) - 1;
  auto start = reinterpret_cast<std::uintptr_t>(&__executable_start);
  auto end = reinterpret_cast<std::uintptr_t>(&etext);
  if (address < start || address >= end) return _URC_END_OF_STACK;
  trace.addresses[trace.count++] = address - start;
  return trace.count == MaxFrames + 1 ? _URC_END_OF_STACK : _URC_NO_REASON;
}

// The report, built up in place: a line end first, the 32 characters of the
// first line, 13 of each frame's, and the empty line.
struct Report {
  char text[2 + 32 + MaxFrames * 13 + 2];
  std::size_t length;

  void Add(const char* piece) {
    std::size_t count = std::strlen(piece);
    std::memcpy(text + length, piece, count);
    length += count;
  }
  void AddAddress(std::uintptr_t address) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (int shift = 28; shift >= 0; shift -= 4) text[length++] = Hex[(address >> shift) & 0xF];
  }
};

// Whether standard error shows on the terminal that the game draws on.
bool ErrorsShareTheScreen() {
  struct stat error {
  }, output{};
  return isatty(STDERR_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && fstat(STDERR_FILENO, &error) == 0 &&
         fstat(STDOUT_FILENO, &output) == 0 && error.st_rdev == output.st_rdev;
}

}   // namespace

LUKURUUTU_NOINLINE void ReportOutOfMemory() {
  CloseConsole();   // the report must land on a terminal in its own mode
  Trace trace{};
  _Unwind_Backtrace(CollectFrame, &trace);
  Report report{};
  // The report begins on a line of its own, not after "Odota. Mietin.".
  if (!CursorAtLineStart() && ErrorsShareTheScreen()) report.Add("\r\n");
  report.Add("Runtime error 203 at $");
  report.AddAddress(trace.count > 1 ? trace.addresses[1] : 0);
  report.Add("\r\n");
  for (int frame = 1; frame < trace.count; ++frame) {
    report.Add("  $");
    report.AddAddress(trace.addresses[frame]);
    report.Add("\r\n");
  }
  report.Add("\r\n");
  // Too late to do anything about a failed write.
  [[maybe_unused]] auto written = write(STDERR_FILENO, report.text, report.length);
  std::exit(ExitStatus);
}
