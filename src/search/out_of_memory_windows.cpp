// The exhausted-memory report on Windows: "Runtime error 203 at $" and the
// failing code address, then one "  $" line for each call-stack frame from
// the failing one on (ten at most), then an empty line, every line ending in
// CR LF; exit 203. Addresses are offsets from the executable's load address
// (add the image base that objdump -p shows, 140000000 for a 64-bit MinGW
// build, before giving one to addr2line -e lukuruutu.exe). The report is
// made in a fixed buffer: there is no memory to be had for it.
#include "search/out_of_memory.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "game/attributes.h"

namespace {

constexpr int ExitStatus = 203;
constexpr int MaxFrames = 10;

// The report, built up in place: a line end first, the 32 characters of the
// first line, 13 of each frame's, and the empty line.
struct Report {
  char text[2 + 32 + MaxFrames * 13 + 2];
  DWORD length;

  void Add(const char* piece) {
    std::size_t count = std::strlen(piece);
    std::memcpy(text + length, piece, count);
    length += static_cast<DWORD>(count);
  }
  void AddAddress(std::uintptr_t address) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (int shift = 28; shift >= 0; shift -= 4) text[length++] = Hex[(address >> shift) & 0xF];
  }
};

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
  void* frames[MaxFrames];
  USHORT count = RtlCaptureStackBackTrace(1, MaxFrames, frames, nullptr);
  std::uintptr_t start = 0, end = 0;
  ImageBounds(start, end);

  HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  Report report{};
  // The report begins on a line of its own, not after "Odota. Mietin.".
  if (!CursorAtLineStart() && GetConsoleMode(errors, &mode)) report.Add("\r\n");
  report.Add("Runtime error 203 at $");
  int shown = 0;
  std::uintptr_t addresses[MaxFrames];
  for (USHORT frame = 0; frame < count; ++frame) {
    // A return address points past its call; one less lies inside the call.
    // The trace stops at the first frame outside the executable.
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(frames[frame]) - 1;
    if (address < start || address >= end) break;
    addresses[shown++] = address - start;
  }
  report.AddAddress(shown > 0 ? addresses[0] : 0);
  report.Add("\r\n");
  for (int frame = 0; frame < shown; ++frame) {
    report.Add("  $");
    report.AddAddress(addresses[frame]);
    report.Add("\r\n");
  }
  report.Add("\r\n");
  DWORD written = 0;
  WriteFile(errors, report.text, report.length, &written, nullptr);   // too late to mind a failure
  std::exit(ExitStatus);
}
