// libFuzzer target for the key decoder: whatever bytes arrive, and wherever
// the waits for more fall, every 0 it yields is followed by a second code
// that names a key (never Escape, never a digit, which would be taken for a
// key of their own), a byte completes no more codes than the decoder holds, and
// the decoder comes back to rest when input stops.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/console.h"
#include "console/key_codes.h"
#include "console/key_decoder.h"

namespace {

// Follows the codes as GetKey hands them out: after a 0, the next code is a
// second code.
struct CodeStream {
  bool secondCodeDue = false;

  void Take(std::uint8_t code) {
    if (secondCodeDue) {
      if (code == EscapeKey || (code >= '0' && code <= '9')) std::abort();
      secondCodeDue = false;
    } else {
      secondCodeDue = code == 0;
    }
  }
};

void Drain(KeyDecoder& decoder, CodeStream& stream) {
  int codes = 0;
  while (decoder.HasKey()) {
    stream.Take(decoder.TakeKey());
    if (++codes > 4) std::abort();   // a sequence cut short, then a key of two codes, at most
  }
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  CodeStream stream;
  // Byte 0x01 followed by a byte b marks a wait that runs out when b is odd:
  // fuzzing the moments a lone ESC or a cut sequence is given up on.
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0x01 && i + 1 < size) {
      if (data[++i] & 1) decoder.Flush();
    } else {
      decoder.Feed(data[i]);
    }
    Drain(decoder, stream);
  }
  decoder.Flush();
  Drain(decoder, stream);
  // A key's two codes come out together: none is left half given.
  if (decoder.InSequence() || stream.secondCodeDue) std::abort();
  return 0;
}
