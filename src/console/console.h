// The text console the game draws on and reads keys from: six operations with
// a cursor that wraps after the last column and scrolls at the bottom row.
// Texts are Windows-1252 byte strings of at most 255 characters (0xE4 is "ä").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Clears the window and puts the cursor in its top-left corner.
void ClearScreen();
// Writes text right-aligned in width: width - length blanks first, never cut.
void WriteText(std::string_view text, int width);
// Writes value in decimal, "-" before a negative value, placed as by WriteText.
void WriteNumber(int value, int width);
// Writes width - 1 blanks (when width > 1), then character.
void WriteChar(char character, int width);
// Moves the cursor to the first column of the next row.
void EndLine();
// A message on a line of its own: text where the cursor is, then EndLine.
inline void WriteLine(std::string_view text) {
  WriteText(text, 0);
  EndLine();
}
// Waits for one key press and returns its code. A key without a character
// gives 0, and the next call returns its second code (Up is 0, then 72).
std::uint8_t GetKey();

// The most that is remembered of what was drawn since the last clear, to
// draw the screen again when it is lost (a resize, a continue after a stop).
constexpr std::size_t RedrawMemory = 256 * 1024;

// Whether the cursor stands at the start of a line (a report to the same
// screen must otherwise begin with a line end of its own).
bool CursorAtLineStart();

// Gives the console's device back as it was found (the terminal's mode, its
// auto-wrap). Harmless to call more than once, or with no device in use.
void CloseConsole();

// Exit status when the console ends under the game: standard input reached its
// end, or the terminal went away.
constexpr int ConsoleEndedStatus = 2;
