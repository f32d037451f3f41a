// Windows-1252, the game's character set, against the UTF-8 that Linux
// terminals speak: bytes of the game's texts out, typed characters in.
#pragma once

#include <string>

// Appends the UTF-8 form of a Unicode character of the Basic Multilingual Plane.
void AppendCodePoint(std::string& out, char32_t codePoint);

// Appends the UTF-8 form of one Windows-1252 byte. Controls and the five
// unassigned bytes become "?", so that every byte fills exactly one cell.
void AppendUtf8(std::string& out, unsigned char byte);

// The Windows-1252 byte of a Unicode character, or -1 where it has none.
int Windows1252FromCodePoint(char32_t codePoint);
