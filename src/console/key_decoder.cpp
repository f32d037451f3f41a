// Key decoding for xterm, VTE, tmux, screen, rxvt, kitty and the Linux
// console. Sequences: ESC [ params final (CSI), ESC O [modifier] final (SS3),
// ESC [ [ A..E (Linux console F1..F5). xterm's modifier parameter is 1 +
// (1 Shift, 2 Alt, 4 Ctrl); rxvt marks modifiers by the final byte instead.
#include "console/key_decoder.h"

#include <cassert>

#include "console/character_set.h"
#include "console/key_codes.h"

namespace {

constexpr std::uint8_t EscapeByte = 0x1B;   // ESC, which begins every sequence
// The modifiers of an xterm modifier parameter (0 or 1: none).
unsigned Held(unsigned parameter) { return parameter > 1 ? parameter - 1 : 0; }

// The key of a letter final: ESC [ A, ESC O P, ESC [ 1 ; 5 C ...
Key LetterKey(std::uint8_t final) {
  switch (final) {
    case 'A': return Key::Up;
    case 'B': return Key::Down;
    case 'C': return Key::Right;
    case 'D': return Key::Left;
    case 'H': return Key::Home;
    case 'F': return Key::End;
    case 'P': return Key::F1;
    case 'Q': return Key::F2;
    case 'R': return Key::F3;
    case 'S': return Key::F4;
    default: return Key::NoKey;
  }
}

// The key of a numbered sequence: ESC [ number ~ (and rxvt's $ ^ @ forms).
Key NumberedKey(unsigned number) {
  switch (number) {
    case 1:
    case 7: return Key::Home;
    case 2: return Key::Insert;
    case 3: return Key::Delete;
    case 4:
    case 8: return Key::End;
    case 5: return Key::PageUp;
    case 6: return Key::PageDown;
    case 11: return Key::F1;
    case 12: return Key::F2;
    case 13: return Key::F3;
    case 14: return Key::F4;
    case 15: return Key::F5;
    case 17: return Key::F6;
    case 18: return Key::F7;
    case 19: return Key::F8;
    case 20: return Key::F9;
    case 21: return Key::F10;
    case 23: return Key::F11;
    case 24: return Key::F12;
    default: return Key::NoKey;
  }
}

// rxvt's arrows: lower-case finals, Shift after CSI and Ctrl after SS3.
Key RxvtArrow(std::uint8_t final) {
  return final >= 'a' && final <= 'd' ? LetterKey(static_cast<std::uint8_t>(final - 'a' + 'A')) : Key::NoKey;
}

bool IsFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

}   // namespace

std::uint8_t KeyDecoder::TakeKey() {
  assert(count > 0);
  std::uint8_t code = codes[head];
  head = static_cast<std::uint8_t>((head + 1) % RingSize);
  --count;
  return code;
}

void KeyDecoder::Emit(std::uint8_t code) {
  assert(count < RingSize);
  codes[(head + count) % RingSize] = code;
  ++count;
}

void KeyDecoder::StartSequence(State next) {
  state = next;
  first = second = 0;
  fields = 0;
  foreign = false;
}

void KeyDecoder::Feed(std::uint8_t byte) {
  switch (state) {
    case State::Ground: Ground(byte); break;
    case State::Escape:
      if (byte == '[') {
        StartSequence(State::Csi);
      } else if (byte == 'O') {
        StartSequence(State::Ss3);
      } else {
        // Escape, then a key of its own: Escape and a digit typed ahead stay two keys.
        state = State::Ground;
        Emit(EscapeKey);
        Ground(byte);
      }
      break;
    case State::Csi: Csi(byte); break;
    case State::LinuxFunction:
      state = State::Ground;
      if (byte >= 'A' && byte <= 'E') {
        EmitSpecial(SecondCode(FunctionKey(byte - 'A'), 0));
      } else {
        EmitSpecial(UnknownKey);
        if (!IsFinal(byte)) Ground(byte);
      }
      break;
    case State::Ss3: Ss3(byte); break;
    case State::Utf8: Utf8(byte); break;
  }
}

void KeyDecoder::Flush() {
  switch (state) {
    case State::Ground: break;
    case State::Escape: Emit(EscapeKey); break;
    case State::Csi:
    case State::LinuxFunction:
    case State::Ss3: EmitSpecial(UnknownKey); break;
    case State::Utf8: Emit(UnmappedCharacter); break;
  }
  state = State::Ground;
}

void KeyDecoder::Ground(std::uint8_t byte) {
  if (byte == EscapeByte) {
    state = State::Escape;
  } else if (byte == 0x00) {
    EmitSpecial(NulCode);   // no character, as on the PC
  } else if (byte == 0x7F) {
    Emit(BackspaceKey);   // whichever of DEL and BS the terminal sends
  } else if (byte < 0x80) {
    Emit(byte);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state = State::Utf8;
    needed = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    smallest = byte >= 0xF0 ? 0x10000 : byte >= 0xE0 ? 0x800 : 0x80;
    codePoint = byte & (byte >= 0xF0 ? 0x07 : byte >= 0xE0 ? 0x0F : 0x1F);
  } else {
    Emit(UnmappedCharacter);   // a stray continuation byte, or one UTF-8 never uses
  }
}

void KeyDecoder::Utf8(std::uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    // Cut short: the character is lost, the byte that cut it is not.
    state = State::Ground;
    Emit(UnmappedCharacter);
    Ground(byte);
    return;
  }
  codePoint = (codePoint << 6) | (byte & 0x3F);
  if (--needed > 0) return;
  state = State::Ground;
  bool valid = codePoint >= smallest && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
  int code = valid ? Windows1252FromCodePoint(codePoint) : -1;
  Emit(code < 0 ? UnmappedCharacter : static_cast<std::uint8_t>(code));
}

void KeyDecoder::Csi(std::uint8_t byte) {
  if (byte == '[' && fields == 0 && !foreign) {
    state = State::LinuxFunction;
  } else if (IsDigit(byte)) {
    if (fields == 0) fields = 1;
    std::uint16_t& field = fields == 1 ? first : second;
    if (fields <= 2 && field < 1000) field = static_cast<std::uint16_t>(field * 10 + (byte - '0'));
  } else if (byte == ';') {
    if (fields == 0) fields = 1;   // an empty first parameter
    if (fields < 3) ++fields;
  } else if (IsFinal(byte) || (byte == '$' && fields > 0 && !foreign)) {
    // '$' ends rxvt's Shift form of a numbered key, though it is no final byte.
    state = State::Ground;
    FinishCsi(byte);
  } else if (byte >= 0x20 && byte <= 0x3F) {
    foreign = true;   // private markers and intermediates: no key sequence uses them
  } else {
    // A control or a non-ASCII byte cannot be part of a sequence: it ends it
    // and is a key of its own.
    state = State::Ground;
    EmitSpecial(UnknownKey);
    Ground(byte);
  }
}

void KeyDecoder::FinishCsi(std::uint8_t final) {
  Key key = Key::NoKey;
  unsigned modifier = second;
  if (!foreign && fields <= 2) {
    if (final == '~') {
      key = NumberedKey(first);
    } else if (final == '$' || final == '^' || final == '@') {
      // rxvt: Shift, Ctrl, Ctrl+Shift on the numbered keys
      key = NumberedKey(first);
      modifier = 1u + (final == '$' ? ShiftHeld : final == '^' ? CtrlHeld : CtrlHeld | ShiftHeld);
    } else if (final == 'Z' && fields == 0) {
      EmitSpecial(ShiftTabCode);
      return;
    } else if (RxvtArrow(final) != Key::NoKey && fields == 0) {
      key = RxvtArrow(final);
      modifier = 1u + ShiftHeld;
    } else {
      key = LetterKey(final);
    }
  }
  EmitSpecial(key == Key::NoKey ? UnknownKey : SecondCode(key, Held(modifier)));
}

void KeyDecoder::Ss3(std::uint8_t byte) {
  if (IsDigit(byte)) {
    fields = 1;
    if (first < 1000) first = static_cast<std::uint16_t>(first * 10 + (byte - '0'));
    return;
  }
  state = State::Ground;
  if (!IsFinal(byte)) {
    EmitSpecial(UnknownKey);
    Ground(byte);
    return;
  }
  // The keypad in application mode sends its digits and signs as ESC O p..y and
  // friends; they are the characters on the keys.
  if (fields == 0) {
    if (byte >= 'p' && byte <= 'y') return Emit(static_cast<std::uint8_t>('0' + (byte - 'p')));
    switch (byte) {
      case 'M': return Emit(13);
      case 'j': return Emit('*');
      case 'k': return Emit('+');
      case 'l': return Emit(',');
      case 'm': return Emit('-');
      case 'n': return Emit('.');
      case 'o': return Emit('/');
      case 'X': return Emit('=');
      default: break;
    }
    if (RxvtArrow(byte) != Key::NoKey) return EmitSpecial(SecondCode(RxvtArrow(byte), CtrlHeld));
  }
  Key key = LetterKey(byte);
  EmitSpecial(key == Key::NoKey ? UnknownKey : SecondCode(key, Held(first)));
}
