// Windows key events to the PC keyboard's codes. Keys without a character
// are found by their virtual-key code, characters by their Unicode value.
#include "console/key_event_codes.h"

#include "console/character_set.h"
#include "console/key_codes.h"

namespace {

using namespace windows;

Key KeyOf(std::uint16_t virtualKey) {
  switch (virtualKey) {
    case VkUp: return Key::Up;
    case VkDown: return Key::Down;
    case VkRight: return Key::Right;
    case VkLeft: return Key::Left;
    case VkHome: return Key::Home;
    case VkEnd: return Key::End;
    case VkInsert: return Key::Insert;
    case VkDelete: return Key::Delete;
    case VkPrior: return Key::PageUp;
    case VkNext: return Key::PageDown;
    default:
      if (virtualKey >= VkF1 && virtualKey <= VkF12) return FunctionKey(virtualKey - VkF1);
      return Key::NoKey;
  }
}

unsigned ModifiersOf(std::uint32_t controlKeys) {
  unsigned held = 0;
  if (controlKeys & ShiftPressed) held |= ShiftHeld;
  if (controlKeys & (LeftAltPressed | RightAltPressed)) held |= AltHeld;
  if (controlKeys & (LeftCtrlPressed | RightCtrlPressed)) held |= CtrlHeld;
  return held;
}

bool IsModifierOrLock(std::uint16_t virtualKey) {
  return virtualKey == VkShift || virtualKey == VkControl || virtualKey == VkMenu || virtualKey == VkCapital ||
         virtualKey == VkNumLock || virtualKey == VkScroll ||
         (virtualKey >= VkLShift && virtualKey <= VkRMenu) ||   // the left and right shifts, controls, alts
         virtualKey == VkLWin || virtualKey == VkRWin;
}

int Special(std::uint8_t second, std::uint8_t codes[2]) {
  codes[0] = 0;
  codes[1] = second;
  return 2;
}

}   // namespace

int CodesOfKeyPress(const KeyPress& press, std::uint8_t codes[2]) {
  if (!press.keyDown || IsModifierOrLock(press.virtualKey)) return 0;
  const unsigned held = ModifiersOf(press.controlKeys);
  if (Key key = KeyOf(press.virtualKey); key != Key::NoKey) return Special(SecondCode(key, held), codes);
  if (press.virtualKey == VkTab && (held & ShiftHeld)) return Special(ShiftTabCode, codes);
  // NUL, as a terminal sends it for Ctrl+Space and Ctrl+2.
  if ((held & CtrlHeld) && (press.virtualKey == VkSpace || (press.virtualKey == '2' && press.character == 0)))
    return Special(NulCode, codes);
  if (press.virtualKey == VkClear) return Special(UnknownKey, codes);   // keypad 5 without Num Lock
  // By the key rather than the character, which some consoles leave out.
  if (press.virtualKey == VkReturn || press.virtualKey == VkEscape) {
    codes[0] = press.virtualKey == VkReturn ? '\r' : EscapeKey;
    return 1;
  }
  char16_t character = press.character;
  if (character == 0 || (character >= 0xD800 && character <= 0xDBFF)) return 0;   // no character, or half of one
  int count = 0;
  // Alt, but not AltGr (Ctrl and Alt), comes before the character as Escape.
  if ((held & AltHeld) && !(held & CtrlHeld)) codes[count++] = EscapeKey;
  if (character >= 0xDC00 && character <= 0xDFFF) {
    codes[count++] = UnmappedCharacter;   // the second half of a character beyond the BMP
  } else if (character == 0x7F) {
    codes[count++] = BackspaceKey;   // Ctrl+Backspace, as a terminal's DEL
  } else {
    int code = Windows1252FromCodePoint(character);
    codes[count++] = code < 0 ? UnmappedCharacter : static_cast<std::uint8_t>(code);
  }
  return count;
}
