// The table of second codes: each key alone, with Shift, with Ctrl, with Alt.
#include "console/key_codes.h"

#include <cstddef>
#include <iterator>

namespace {

struct KeyCodes {
  Key key;
  std::uint8_t plain, shift, ctrl, alt;
};

// clang-format off
constexpr KeyCodes Codes[] = {
    {Key::Up, 72, 72, 141, 152},        {Key::Down, 80, 80, 145, 160},
    {Key::Right, 77, 77, 116, 157},     {Key::Left, 75, 75, 115, 155},
    {Key::Home, 71, 71, 119, 151},      {Key::End, 79, 79, 117, 159},
    {Key::Insert, 82, 82, 146, 162},    {Key::Delete, 83, 83, 147, 163},
    {Key::PageUp, 73, 73, 132, 153},    {Key::PageDown, 81, 81, 118, 161},
    {Key::F1, 59, 84, 94, 104},         {Key::F2, 60, 85, 95, 105},
    {Key::F3, 61, 86, 96, 106},         {Key::F4, 62, 87, 97, 107},
    {Key::F5, 63, 88, 98, 108},         {Key::F6, 64, 89, 99, 109},
    {Key::F7, 65, 90, 100, 110},        {Key::F8, 66, 91, 101, 111},
    {Key::F9, 67, 92, 102, 112},        {Key::F10, 68, 93, 103, 113},
    {Key::F11, 133, 135, 137, 139},     {Key::F12, 134, 136, 138, 140},
};
// clang-format on

// The table is looked up by the key's number: its rows must stand in the
// enumeration's order, one for each key.
constexpr bool RowsInKeyOrder() {
  for (std::size_t row = 0; row < std::size(Codes); ++row)
    if (Codes[row].key != static_cast<Key>(row)) return false;
  return std::size(Codes) == static_cast<std::size_t>(Key::NoKey);
}
static_assert(RowsInKeyOrder(), "a row of Codes out of the order of Key");

}   // namespace

std::uint8_t SecondCode(Key key, unsigned modifiers) {
  const KeyCodes& codes = Codes[static_cast<std::size_t>(key)];
  if (modifiers & AltHeld) return codes.alt;
  if (modifiers & CtrlHeld) return codes.ctrl;
  if (modifiers & ShiftHeld) return codes.shift;
  return codes.plain;
}
