// Key codes from a byte stream: the key decoder fed byte by byte, and given
// up waiting for the rest of a sequence after a while.
#include "console/console_device.h"

namespace {

// The rest of an escape sequence is waited for this long: a remote terminal
// may send a key's bytes apart, and a lone Escape needs no hurry, since it
// takes effect only with the next legal move.
constexpr int SequenceWaitMs = 500;

}   // namespace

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
