// The console on the process's own terminal: POSIX termios and VT100 output.
#pragma once

// Opens the console on standard input and output (plain byte streams when they
// are not terminals) and routes the console operations to it. Until
// CloseConsole the terminal is in raw mode; every way the process ends puts it
// back.
void OpenTerminalConsole();
