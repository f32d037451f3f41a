// The PC keyboard's key codes, one table for every platform: a key without a
// character gives 0 and then a second code that names the key and the
// modifiers held. A terminal's escape sequence and a Windows key event for the
// same key give the same codes.
#pragma once

#include <cstdint>

// Keys without a character that have codes of their own, in the order of
// the table of their codes; NoKey, last, is none of them.
// clang-format off
enum class Key : std::uint8_t {
  Up, Down, Right, Left, Home, End, Insert, Delete, PageUp, PageDown,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, NoKey
};
// clang-format on

// The function key F1 + offset, offset 0..11.
constexpr Key FunctionKey(int offset) { return static_cast<Key>(static_cast<int>(Key::F1) + offset); }

// Modifiers, as bits; the same bits as xterm's modifier parameter minus one.
enum Modifier : unsigned { ShiftHeld = 1, AltHeld = 2, CtrlHeld = 4 };

// The second code of key with modifiers held (no NoKey). Alt wins over Ctrl,
// and Ctrl over Shift, where the PC has no code for the combination.
std::uint8_t SecondCode(Key key, unsigned modifiers);

// Codes of keys with a character that the game and the decoders name.
constexpr std::uint8_t EscapeKey = 27;
constexpr std::uint8_t BackspaceKey = 8;

// Second codes of keys outside the table.
constexpr std::uint8_t NulCode = 3;         // NUL: Ctrl+Space, Ctrl+2
constexpr std::uint8_t ShiftTabCode = 15;   // Shift+Tab
// A key or sequence the table does not know, or one cut short: neither
// Escape (27) nor a digit, so never taken for one.
constexpr std::uint8_t UnknownKey = 255;
// The code of a character that Windows-1252 lacks, or of malformed input.
constexpr std::uint8_t UnmappedCharacter = '?';
