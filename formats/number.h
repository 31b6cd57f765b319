// The number syntax of the text files: an optional sign, then decimal digits up to
// 2147483647 or "$" and up to 32 significant bits of hexadecimal, taken as signed 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace menu {
namespace number_detail {

inline int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

}  // namespace number_detail

// The number at the front of a text, read as far as its characters go: its value when they
// form a number, and how many were read. Reading stops at the first character that cannot
// continue the number, or once the magnitude is out of range.
struct FrontNumber {
  std::int32_t value;  // 0 unless is_number
  bool is_number;
  std::size_t length;
};

inline FrontNumber read_front_number(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    ++i;
  }
  std::uint32_t magnitude = 0;
  const bool hex = i < text.size() && text[i] == '$';
  i += hex ? 1 : 0;
  const std::size_t digits_from = i;
  if (hex) {
    for (; i < text.size(); ++i) {
      const int d = number_detail::hex_digit(text[i]);
      if (d < 0) {
        break;
      }
      if (magnitude > 0x0FFFFFFFu) {
        return {0, false, i};
      }
      magnitude = magnitude << 4 | static_cast<std::uint32_t>(d);
    }
  } else {
    std::uint64_t decimal = 0;
    for (; i < text.size(); ++i) {
      const auto d = static_cast<unsigned char>(text[i] - '0');
      if (d > 9) {
        break;
      }
      decimal = decimal * 10 + d;
      if (decimal > 2147483647u) {
        return {0, false, i};
      }
    }
    magnitude = static_cast<std::uint32_t>(decimal);
  }
  // Negation wraps in 32 bits: "-$80000000" is -2147483648 as its own negation.
  const std::uint32_t bits = negative ? 0u - magnitude : magnitude;
  return {static_cast<std::int32_t>(bits), i != digits_from, i};
}

// The value of `text` when the whole of it is a number; nothing otherwise.
inline std::optional<std::int32_t> parse_number(std::string_view text) {
  const FrontNumber number = read_front_number(text);
  if (!number.is_number || number.length != text.size()) {
    return std::nullopt;
  }
  return number.value;
}

}  // namespace menu
