// The codes of a Windows console key event, by the same table as the key
// decoder's, so that a key gives the same codes on Windows as in a terminal.
// Plain data, without the Windows headers, so that the mapping is built and
// tested on every platform.
#pragma once

#include <cstdint>

// The fields of a KEY_EVENT_RECORD that the mapping reads.
struct KeyPress {
  bool keyDown;
  std::uint16_t virtualKey;    // wVirtualKeyCode: VK_...
  char16_t character;          // uChar.UnicodeChar: UTF-16, 0 for a key without a character
  std::uint32_t controlKeys;   // dwControlKeyState: ..._PRESSED bits
};

// Virtual-key codes and control-key bits the mapping names, as the Windows
// headers define them.
namespace windows {
constexpr std::uint16_t VkTab = 0x09, VkClear = 0x0C, VkReturn = 0x0D, VkShift = 0x10, VkEscape = 0x1B,
                        VkControl = 0x11, VkMenu = 0x12, VkCapital = 0x14, VkSpace = 0x20, VkPrior = 0x21,
                        VkNext = 0x22, VkEnd = 0x23, VkHome = 0x24, VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27,
                        VkDown = 0x28, VkInsert = 0x2D, VkDelete = 0x2E, VkLWin = 0x5B, VkRWin = 0x5C, VkF1 = 0x70,
                        VkF12 = 0x7B, VkNumLock = 0x90, VkScroll = 0x91, VkLShift = 0xA0, VkRMenu = 0xA5;
constexpr std::uint32_t RightAltPressed = 0x0001, LeftAltPressed = 0x0002, RightCtrlPressed = 0x0004,
                        LeftCtrlPressed = 0x0008, ShiftPressed = 0x0010;
}   // namespace windows

// Writes the codes of one press of the key (its repeat count not applied) to
// codes and returns how many: none for a release or a modifier alone, one for
// a character, two for a key without one (0 and its second code) or for a
// character with Alt (Escape and the character, as a terminal sends it).
int CodesOfKeyPress(const KeyPress& press, std::uint8_t codes[2]);
