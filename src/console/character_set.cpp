// Windows-1252 <-> Unicode. Bytes 0xA0..0xFF are Latin-1 and map to the code
// point of the same value; 0x80..0x9F hold the typographic extras below.
#include "console/character_set.h"

namespace {

// Code points of the bytes 0x80..0x9F; 0 where the byte is unassigned.
constexpr char32_t Bytes80To9F[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}   // namespace

char32_t ShownCodePoint(unsigned char byte) {
  if (byte < 0x20 || byte == 0x7F) return U'?';
  if (byte >= 0x80 && byte < 0xA0) return Bytes80To9F[byte - 0x80] != 0 ? Bytes80To9F[byte - 0x80] : U'?';
  return byte;
}

std::size_t EncodeUtf8(char32_t point, char* out) {
  if (point < 0x80) {
    out[0] = static_cast<char>(point);
    return 1;
  }
  if (point < 0x800) {
    out[0] = static_cast<char>(0xC0 | (point >> 6));
    out[1] = static_cast<char>(0x80 | (point & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (point >> 12));
  out[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (point & 0x3F));
  return 3;
}

int Windows1252FromCodePoint(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  if (codePoint >= 0xA0 && codePoint <= 0xFF) return static_cast<int>(codePoint);
  for (int i = 0; i < 32; ++i)
    if (Bytes80To9F[i] == codePoint) return 0x80 + i;
  return -1;
}
