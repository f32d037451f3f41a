// The console of the program's own platform, chosen by the build: a POSIX
// terminal (system_console_posix.cpp), the Windows console
// (system_console_windows.cpp), or the browser page's terminal
// (system_console_web.cpp).
#pragma once

// Opens the console on standard input and output (plain byte streams where
// they are not a terminal or console; in the page, the page's terminal) and
// routes the console operations to it. Until CloseConsole the terminal or
// console is in the game's modes; every way the process ends puts them back.
void OpenSystemConsole();
