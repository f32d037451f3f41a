// The exhausted-memory report on POSIX systems (its text is
// out_of_memory_report.h's): the call stack by the unwinder, addresses as
// offsets from the executable's load address, the form that
// addr2line -e lukuruutu takes; then exit 203.
#include "search/out_of_memory.h"

#include <sys/stat.h>
#include <unistd.h>
#include <unwind.h>

#include <cstdint>
#include <cstdlib>

#include "console/console.h"
#include "search/attributes.h"
#include "search/out_of_memory_report.h"

// Bounds of the executable's own code, from the GNU linker.
extern "C" const char __executable_start;   // NOLINT(bugprone-reserved-identifier): the linker's name
extern "C" const char etext;

namespace {

struct Trace {
  std::uintptr_t addresses[ReportedFrames + 1];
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
  return trace.count == ReportedFrames + 1 ? _URC_END_OF_STACK : _URC_NO_REASON;
}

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
  // Frame 0 is this function. The report begins on a line of its own, not
  // after "Odota. Mietin.".
  const int frames = trace.count > 0 ? trace.count - 1 : 0;
  OutOfMemoryReport report =
      FormatOutOfMemoryReport(trace.addresses + 1, frames, !CursorAtLineStart() && ErrorsShareTheScreen());
  // Too late to do anything about a failed write.
  [[maybe_unused]] auto written = write(STDERR_FILENO, report.text, report.length);
  std::exit(OutOfMemoryStatus);
}
