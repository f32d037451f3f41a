// The escape sequences the game writes to a terminal: a POSIX terminal, the
// browser page's, and a Windows program's output that is no console.
#pragma once

#include <string_view>

inline constexpr std::string_view ClearAndHome = "\x1b[H\x1b[2J";   // cursor home, then clear
inline constexpr std::string_view AutoWrapOff = "\x1b[?7l";
inline constexpr std::string_view AutoWrapOn = "\x1b[?7h";
