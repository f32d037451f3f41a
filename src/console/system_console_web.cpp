// The console in a browser page: the game runs in a Web Worker, and the page
// holds the terminal (xterm.js). Output goes to the page as UTF-8 bytes; the
// bytes the terminal sends for key presses come back and are decoded as a
// POSIX terminal's are. A wait for input suspends the game's one thread
// (ASYNCIFY) until the page has sent something; while the game computes, the
// page keeps drawing and holds the keys in order.
//
// The worker's side of the page's messages is web/worker.js (the page object
// below).
#include "console/system_console.h"

#include <emscripten/emscripten.h>

#include "console/byte_stream_device.h"
#include "console/escape_sequences.h"

// The calls into the worker's page object. Each is a function in JavaScript,
// outside any namespace; the wait is the one that suspends the game.
// clang-format off
EM_JS(void, SendToPage, (const char* bytes, std::size_t count), {
  PageChannel.output(HEAPU8.slice(bytes, bytes + count));
});
EM_JS(int, PageColumns, (), { return PageChannel.columns; });
EM_JS(int, PageRows, (), { return PageChannel.rows; });
// The program's end comes as an ExitStatus that the runtime throws through
// whatever is on the stack, here the game resumed after a wait: it is the
// end, told to the page already, and caught here, for a browser would
// report it as an uncaught error.
EM_JS(int, AwaitPageInput, (int timeoutMs, int ready, int resized, int timedOut), {
  return Asyncify.handleSleep((resume) => {
    PageChannel.awaitInput(timeoutMs, { ready, resized, timedOut }).then((answer) => {
      try {
        resume(answer);
      } catch (thrown) {
        if (!(thrown instanceof ExitStatus)) throw thrown;
      }
    });
  });
});
EM_JS(int, TakePageInput, (unsigned char* into, std::size_t size), {
  const taken = PageChannel.takeInput(size);
  HEAPU8.set(taken, into);
  return taken.length;
});
EM_JS(void, StopPageInput, (), { PageChannel.stopInput(); });
// clang-format on

namespace {

class PageDevice final : public BlockReadingDevice {
 public:
  void Clear() override { Write(ClearAndHome.data(), ClearAndHome.size()); }
  void Write(const char* bytes, std::size_t count) override { SendToPage(bytes, count); }
  int Width() override { return PageColumns(); }
  int Height() override { return PageRows(); }
  // The page's terminal keeps the last screen and takes no more keys.
  void Close() override { StopPageInput(); }

 protected:
  // A page never ends its input; keys already sent come before a redraw.
  // The page answers with the codes it is given.
  // On the page's key-wait list (web/CMakeLists.txt): a new name goes there too.
  int WaitForInput(int timeoutMs) override { return AwaitPageInput(timeoutMs, Ready, ScreenLost, NoByte); }

  int ReadAvailable(unsigned char* into, std::size_t size) override { return TakePageInput(into, size); }
};

PageDevice Page;

}   // namespace

void OpenSystemConsole() {
  SendToPage(AutoWrapOff.data(), AutoWrapOff.size());
  UseConsoleDevice(&Page);
}
