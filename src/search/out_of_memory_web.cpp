// The exhausted-memory report in a browser (its text is
// out_of_memory_report.h's): the call stack as the browser's own stack trace
// gives it, each frame's address its code offset in the WebAssembly module
// (the offsets that wasm-objdump -d and a symbol map name), or where the
// browser gives none its function index; then exit 203.
// Standard error is the page's terminal.
#include "search/out_of_memory.h"

#include <emscripten/emscripten.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "console/console.h"
#include "search/attributes.h"
#include "search/out_of_memory_report.h"

// The code offsets of the WebAssembly frames on the stack, innermost first,
// at most limit of them; returns how many. JavaScriptCore (WebKit's) gives
// no offsets, only each frame's function index: there the indices stand in
// for the addresses, as wasm-objdump numbers the functions.
// clang-format off
EM_JS(int, CollectFrames, (std::uint32_t* into, int limit), {
  const keep = Error.stackTraceLimit;
  Error.stackTraceLimit = 64;
  const stack = new Error().stack;
  Error.stackTraceLimit = keep;
  let frames = [...stack.matchAll(/wasm-function.[0-9]+.:0x([0-9a-f]+)/g)].map((frame) => parseInt(frame[1], 16));
  if (frames.length === 0)
    frames = [...stack.matchAll(/wasm-function.([0-9]+)./g)].map((frame) => parseInt(frame[1], 10));
  const count = Math.min(frames.length, limit);
  HEAPU32.set(frames.slice(0, count), into >> 2);
  return count;
});
// clang-format on

LUKURUUTU_NOINLINE void ReportOutOfMemory() {
  CloseConsole();
  // Frame 0 is this function; the failing one, its caller, is next.
  std::uint32_t frames[ReportedFrames + 1];
  int count = CollectFrames(frames, ReportedFrames + 1);
  std::uintptr_t addresses[ReportedFrames];
  for (int frame = 1; frame < count; ++frame) addresses[frame - 1] = frames[frame];
  // The report begins on a line of its own, not after "Odota. Mietin.".
  OutOfMemoryReport report = FormatOutOfMemoryReport(addresses, count > 0 ? count - 1 : 0, !CursorAtLineStart());
  [[maybe_unused]] auto written = write(STDERR_FILENO, report.text, report.length);
  std::exit(OutOfMemoryStatus);
}
