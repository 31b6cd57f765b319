// Code page 437, the character set of the menus' texts: the characters of bytes 128..255 (the
// standard IBM437 table; bytes 0..127 are U+0000..U+007F), and the conversions between its
// bytes and UTF-8 that the text files' readers and writers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace menu {

// The character of byte 128 + i.
inline constexpr char16_t kCodePage437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The character (UTF-16; all of them are in the basic plane) that byte `b` stands for.
constexpr char16_t code_page_437_character(std::uint8_t b) {
  return b < 0x80 ? static_cast<char16_t>(b) : kCodePage437High[b - 0x80];
}

// What a screen shows for the control bytes 0..31 (byte 0 a blank) and for byte 127: the
// pictures the PC draws in their place.
inline constexpr char16_t kCodePage437Controls[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
inline constexpr char16_t kCodePage437Delete = 0x2302;

// The character a screen shows for byte `b`: its character, or the picture of a control byte.
constexpr char16_t code_page_437_glyph(std::uint8_t b) {
  if (b < 0x20) {
    return kCodePage437Controls[b];
  }
  return b == 0x7F ? kCodePage437Delete : code_page_437_character(b);
}

// Makes the UTF-8 of a character of the basic plane at `out` and returns its end.
inline char* put_utf8_character(char16_t c, char* out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
    return out;
  }
  if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
  } else {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  *out++ = static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

// The code page 437 byte of a character, or -1 when the code page lacks it.
int code_page_437_byte(char32_t c);

// The most UTF-8 bytes one code page 437 byte becomes (all its characters are below U+10000).
inline constexpr std::size_t kMostUtf8PerByte = 3;

// Makes the UTF-8 of the character of byte `b` at `out` and returns its end.
inline char* put_utf8(std::uint8_t b, char* out) {
  if (b < 0x80) {
    *out++ = static_cast<char>(b);
    return out;
  }
  const char16_t c = kCodePage437High[b - 0x80];
  if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
  } else {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  *out++ = static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

// The UTF-8 of `text` at `out`, which has room for kMostUtf8PerByte per byte; returns the end.
inline char* put_utf8(std::string_view text, char* out) {
  for (const char c : text) {
    out = put_utf8(static_cast<std::uint8_t>(c), out);
  }
  return out;
}

}  // namespace menu
