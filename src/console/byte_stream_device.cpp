// Key codes from a byte stream: the key decoder fed byte by byte, and given
// up waiting for the rest of a sequence after a while; and the block reading
// under it.
#include "console/byte_stream_device.h"

#include <cstdlib>

#include "console/console.h"

namespace {

// The rest of an escape sequence is waited for this long: a remote terminal
// may send a key's bytes apart, and a lone Escape needs no hurry, since it
// takes effect only with the next legal move.
constexpr int SequenceWaitMs = 500;

}   // namespace

// On the page's key-wait list (web/CMakeLists.txt): a new name goes there too.
int ByteStreamDevice::ReadKey() {
  while (!decoder.HasKey()) {
    int byte = ReadByte(decoder.InSequence() ? SequenceWaitMs : -1);
    if (byte >= 0)
      decoder.Feed(static_cast<std::uint8_t>(byte));
    else if (byte == ScreenLost)
      return ScreenLost;
    else if (decoder.InSequence())
      decoder.Flush();
    else if (byte == EndOfInput)
      return EndOfInput;
  }
  return decoder.TakeKey();
}

void ByteStreamDevice::InputEnded() { std::exit(ConsoleEndedStatus); }

// On the page's key-wait list (web/CMakeLists.txt): a new name goes there too.
int BlockReadingDevice::ReadByte(int timeoutMs) {
  if (start == end) {
    int waited = WaitForInput(timeoutMs);
    if (waited != Ready) return waited;
    int got = ReadAvailable(buffer, sizeof buffer);
    if (got <= 0) return EndOfInput;
    start = 0;
    end = got;
  }
  return buffer[start++];
}
