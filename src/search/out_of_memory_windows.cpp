// The exhausted-memory report on Windows (its text is
// out_of_memory_report.h's): the call stack by RtlCaptureStackBackTrace,
// addresses as offsets from the executable's load address (add the image base
// that objdump -p shows, 140000000 for a 64-bit MinGW build, before giving one
// to addr2line -e lukuruutu.exe); then exit 203.
#include "search/out_of_memory.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "console/console.h"
#include "search/attributes.h"
#include "search/out_of_memory_report.h"

namespace {

// The executable's image in memory, from its own PE headers.
void ImageBounds(std::uintptr_t& start, std::uintptr_t& end) {
  auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  start = reinterpret_cast<std::uintptr_t>(base);
  end = start + nt->OptionalHeader.SizeOfImage;
}

}   // namespace

LUKURUUTU_NOINLINE void ReportOutOfMemory() {
  CloseConsole();   // the report must land on a console in its own modes
  // Frame 0 is this function; the failing one, its caller, is next.
  void* frames[ReportedFrames];
  USHORT count = RtlCaptureStackBackTrace(1, ReportedFrames, frames, nullptr);
  std::uintptr_t start = 0, end = 0;
  ImageBounds(start, end);

  int shown = 0;
  std::uintptr_t addresses[ReportedFrames];
  for (USHORT frame = 0; frame < count; ++frame) {
    // A return address points past its call; one less lies inside the call.
    // The trace stops at the first frame outside the executable.
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(frames[frame]) - 1;
    if (address < start || address >= end) break;
    addresses[shown++] = address - start;
  }
  HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  // The report begins on a line of its own, not after "Odota. Mietin.".
  OutOfMemoryReport report =
      FormatOutOfMemoryReport(addresses, shown, !CursorAtLineStart() && GetConsoleMode(errors, &mode));
  DWORD written = 0;
  WriteFile(errors, report.text, static_cast<DWORD>(report.length), &written, nullptr);   // too late to mind a failure
  std::exit(OutOfMemoryStatus);
}
