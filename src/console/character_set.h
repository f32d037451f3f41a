// Windows-1252, the game's character set, against the Unicode that terminals
// speak: bytes of the game's texts out, typed characters in.
#pragma once

#include <cstddef>

// The character a Windows-1252 byte is drawn as. Controls and the five
// unassigned bytes are drawn as "?", so that every byte fills exactly one cell.
char32_t ShownCodePoint(unsigned char byte);

// Writes the UTF-8 form of a character of the Basic Multilingual Plane to out,
// which has room for 3 bytes, and returns its length.
std::size_t EncodeUtf8(char32_t codePoint, char* out);

// The Windows-1252 byte of a Unicode character, or -1 where it has none.
int Windows1252FromCodePoint(char32_t codePoint);
