// libFuzzer target for the key decoder: whatever bytes arrive, and wherever
// the waits for more fall, it yields codes 0..255 only, never holds more
// than one byte's worth of codes, and comes back to rest when input stops.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  // Byte 0x01 followed by a byte b marks a wait that runs out when b is odd:
  // fuzzing the moments a lone ESC or a cut sequence is given up on.
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0x01 && i + 1 < size) {
      if (data[++i] & 1) decoder.Flush();
    } else {
      decoder.Feed(data[i]);
    }
    int codes = 0;
    while (decoder.HasKey()) {
      decoder.TakeKey();   // every code is a byte by its type; count them
      if (++codes > 3) std::abort();
    }
  }
  decoder.Flush();
  while (decoder.HasKey()) decoder.TakeKey();
  if (decoder.Pending()) std::abort();
  return 0;
}
