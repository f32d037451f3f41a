// Turns the bytes that terminals send for key presses into the key codes of
// the PC keyboard: a character key is one code (its Windows-1252 byte), a key
// without a character is 0 followed by a second code (Up: 0, 72). It is fed
// one byte at a time and keeps a few bytes of state, whatever the input.
#pragma once

#include <cstdint>

#include "console/key_codes.h"

class KeyDecoder {
 public:
  // Takes the next input byte; may complete zero, one or more key codes.
  void Feed(std::uint8_t byte);
  // No further byte has come in time: whatever is pending is complete as it is
  // (a lone ESC is the Escape key).
  void Flush();
  // A byte has started a key that later bytes may still complete.
  bool InSequence() const { return state != State::Ground; }

  bool HasKey() const { return count > 0; }
  std::uint8_t TakeKey();   // requires HasKey()

 private:
  enum class State : std::uint8_t { Ground, Escape, Csi, LinuxFunction, Ss3, Utf8 };

  void Ground(std::uint8_t byte);
  void Emit(std::uint8_t code);
  void EmitSpecial(std::uint8_t code) {
    Emit(0);
    Emit(code);
  }
  void Csi(std::uint8_t byte);
  void Ss3(std::uint8_t byte);
  void Utf8(std::uint8_t byte);
  void FinishCsi(std::uint8_t final);
  void StartSequence(State next);

  State state = State::Ground;
  // Parameters of the escape sequence being read: ESC [ first ; second final.
  std::uint16_t first = 0;    // 0 when absent; clamped, so that it never overflows
  std::uint16_t second = 0;   // the xterm modifier parameter, 0 when absent
  std::uint8_t fields = 0;    // parameters begun so far, clamped at 3
  bool foreign = false;       // a byte no key sequence uses: the sequence is unknown
  // The UTF-8 character being read.
  char32_t codePoint = 0;
  std::uint8_t needed = 0;   // continuation bytes still to come
  char32_t smallest = 0;     // the least code point of this length (no overlong forms)
  // Completed codes not yet taken, a ring. One byte completes four at most: a
  // sequence it cuts short (0, UnknownKey), then its own key of two codes
  // (NUL: 0, 3).
  static constexpr std::uint8_t RingSize = 4;
  std::uint8_t codes[RingSize] = {};
  std::uint8_t head = 0;
  std::uint8_t count = 0;
};
