// Eight bytes of an option token at a time: where its name ends, the decimal digits at the
// front of its value, and the number its value text is. Each function has a plain reference
// below that answers the same for every input (tests/word_scan_test.cc and
// fuzz/word_scan_fuzz.cc compare them).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "formats/little_endian.h"
#include "formats/number.h"

namespace menu::word_scan {

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The eight bytes from p on, the first the word's lowest: `p[0]` in bits 0 to 7, whatever the
// machine's byte order.
inline std::uint64_t load(const char* p) { return get_le64(p); }

// The bytes of `word` equal to c, each as the high bit of its byte. A borrow can mark a byte
// after one that is equal, never one before: the lowest mark is always right.
constexpr std::uint64_t bytes_equal(std::uint64_t word, char c) {
  const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
  return (x - kOnes) & ~x & kHighBits;
}

// The bytes of `word` that are not a digit 0-9, each as the high bit of its byte; as above,
// the lowest mark is always right (a carry goes only from a marked byte to later ones).
constexpr std::uint64_t non_digits(std::uint64_t word) {
  const std::uint64_t x = word ^ (kOnes * '0');  // digits become 0..9
  return (x | (x + kOnes * (0x80 - 10))) & kHighBits;
}

// The index (0..7) of the lowest marked byte, 8 when none is.
constexpr unsigned first_marked(std::uint64_t marks) {
  return marks == 0 ? 8u : static_cast<unsigned>(std::countr_zero(marks)) / 8;
}

// Where the first "=" or blank stands among the eight bytes, 8 when there is none.
constexpr unsigned name_end(std::uint64_t word) {
  return first_marked(bytes_equal(word, '=') | bytes_equal(word, ' '));
}

// The digits at the front of the eight bytes: how many (0..8) and their decimal value.
struct Digits {
  unsigned count;
  std::uint32_t value;
};
constexpr Digits front_digits(std::uint64_t word) {
  const unsigned count = first_marked(non_digits(word));
  if (count == 0) {
    return {0, 0};
  }
  // The digits moved to the last bytes, zeros before them, then added up in pairs, fours
  // and eights: byte k is digit k, the most significant first.
  std::uint64_t v = ((word ^ (kOnes * '0')) << (8 * (8 - count))) & (kOnes * 0x0F);
  v = (v * (10 * 256 + 1)) >> 8 & 0x00FF00FF00FF00FFu;
  v = (v * (100 * 65536 + 1)) >> 16 & 0x0000FFFF0000FFFFu;
  v = (v * (10000 * 4294967296u + 1)) >> 32;
  return {count, static_cast<std::uint32_t>(v)};
}

// The number a value text is: the text from its start up to its first blank (or its end), the
// whole of it a number as parse_number() reads one. `length` is the value text's, so that the
// next token is searched for past it.
struct TokenNumber {
  std::int32_t value;  // 0 unless is_number
  bool is_number;
  std::size_t length;
};
// The usual value at the start of a text: one to nine decimal digits, which cannot pass
// 2147483647, then a blank or the end of the text. `length` is 0 when the text is not one.
struct PlainDecimal {
  std::uint32_t value;
  std::size_t length;
};
inline PlainDecimal plain_decimal(std::string_view text) {
  // Up to seven decimal digits and the blank after them, in eight bytes.
  if (text.size() >= 8) {
    const Digits digits = front_digits(load(text.data()));
    if (digits.count != 0 && digits.count < 8 && text[digits.count] == ' ') {
      return {digits.value, digits.count};
    }
  }
  // Up to nine, at the end of the text or before a blank: the usual last value of a line.
  std::size_t digits = 0;
  std::uint32_t decimal = 0;
  for (; digits < text.size() && digits < 9; ++digits) {
    const auto d = static_cast<unsigned char>(text[digits] - '0');
    if (d > 9) {
      break;
    }
    decimal = decimal * 10 + d;
  }
  if (digits != 0 && (digits == text.size() || text[digits] == ' ')) {
    return {decimal, digits};
  }
  return {0, 0};
}

inline TokenNumber token_number(std::string_view text) {
  if (const PlainDecimal plain = plain_decimal(text); plain.length != 0) {
    return {static_cast<std::int32_t>(plain.value), true, plain.length};
  }
  // Anything else: the number syntax, then the rest of the value text up to its blank.
  const FrontNumber number = read_front_number(text);
  std::size_t end = number.length;
  while (end < text.size() && text[end] != ' ') {
    ++end;
  }
  if (number.is_number && end == number.length) {
    return {number.value, true, end};
  }
  return {0, false, end};
}

// The same, a byte at a time.
namespace reference {

constexpr unsigned name_end(const char* p) {
  unsigned i = 0;
  while (i < 8 && p[i] != '=' && p[i] != ' ') {
    ++i;
  }
  return i;
}

constexpr Digits front_digits(const char* p) {
  Digits digits{0, 0};
  while (digits.count < 8 && p[digits.count] >= '0' && p[digits.count] <= '9') {
    digits.value = digits.value * 10 + static_cast<std::uint32_t>(p[digits.count] - '0');
    ++digits.count;
  }
  return digits;
}

inline TokenNumber token_number(std::string_view text) {
  const std::string_view value = text.substr(0, text.find(' '));
  const std::optional<std::int32_t> number = parse_number(value);
  return {number.value_or(0), number.has_value(), value.size()};
}

}  // namespace reference
}  // namespace menu::word_scan
