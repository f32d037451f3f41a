// The exhausted-memory report: "Runtime error 203 at $" and the failing code
// address, then one "  $" line for each call-stack frame from the failing one
// on (ten at most), then an empty line, every line ending in CR LF; exit 203.
// Addresses are offsets from the executable's load address, the form that
// addr2line -e lukuruutu takes.
#include "search/out_of_memory.h"

#include <unistd.h>
#include <unwind.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"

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

void AppendAddress(std::string& line, std::uintptr_t address) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) line += Hex[(address >> shift) & 0xF];
}

}   // namespace

[[gnu::noinline]] void ReportOutOfMemory() {
  CloseConsole();   // the report must land on a terminal in its own mode
  Trace trace{};
  _Unwind_Backtrace(CollectFrame, &trace);
  std::string report = "Runtime error " + std::to_string(ExitStatus) + " at $";
  AppendAddress(report, trace.count > 1 ? trace.addresses[1] : 0);
  report += "\r\n";
  for (int frame = 1; frame < trace.count; ++frame) {
    report += "  $";
    AppendAddress(report, trace.addresses[frame]);
    report += "\r\n";
  }
  report += "\r\n";
  // Too late to do anything about a failed write.
  [[maybe_unused]] auto written = write(STDERR_FILENO, report.data(), report.size());
  std::exit(ExitStatus);
}
