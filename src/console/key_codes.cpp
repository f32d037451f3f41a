// The table of second codes: each key alone, with Shift, with Ctrl, with Alt.
#include "console/key_codes.h"

namespace {

struct KeyCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

// clang-format off
constexpr KeyCodes Codes[NoKey] = {
    {72, 72, 141, 152},   {80, 80, 145, 160},   {77, 77, 116, 157},  {75, 75, 115, 155},
    {71, 71, 119, 151},   {79, 79, 117, 159},   {82, 82, 146, 162},  {83, 83, 147, 163},
    {73, 73, 132, 153},   {81, 81, 118, 161},
    {59, 84, 94, 104},    {60, 85, 95, 105},    {61, 86, 96, 106},   {62, 87, 97, 107},
    {63, 88, 98, 108},    {64, 89, 99, 109},    {65, 90, 100, 110},  {66, 91, 101, 111},
    {67, 92, 102, 112},   {68, 93, 103, 113},   {133, 135, 137, 139}, {134, 136, 138, 140},
};
// clang-format on

}   // namespace

std::uint8_t SecondCode(Key key, unsigned modifiers) {
  const KeyCodes& codes = Codes[key];
  if (modifiers & AltHeld) return codes.alt;
  if (modifiers & CtrlHeld) return codes.ctrl;
  if (modifiers & ShiftHeld) return codes.shift;
  return codes.plain;
}
