// The console of the process's own platform: a POSIX terminal
// (system_console_posix.cpp) or the Windows console (system_console_windows.cpp),
// chosen by the build.
#pragma once

// Opens the console on standard input and output (plain byte streams where
// they are not a terminal or console) and routes the console operations to
// it. Until CloseConsole the terminal or console is in the game's modes;
// every way the process ends puts them back.
void OpenSystemConsole();
