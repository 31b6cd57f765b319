// The number syntax of the text files: an optional sign, then decimal digits up to
// 2147483647 or "$" and up to 32 significant bits of hexadecimal, taken as signed 32 bits.
#pragma once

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

// The value of `text` when the whole of it is a number; nothing otherwise. Inline, so that
// the result is taken apart in registers where it is used.
inline std::optional<std::int32_t> parse_number(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::uint32_t magnitude = 0;
  if (!text.empty() && text.front() == '$') {
    text.remove_prefix(1);
    if (text.empty()) {
      return std::nullopt;
    }
    for (const char c : text) {
      const int d = number_detail::hex_digit(c);
      if (d < 0 || magnitude > 0x0FFFFFFFu) {
        return std::nullopt;
      }
      magnitude = magnitude << 4 | static_cast<std::uint32_t>(d);
    }
  } else {
    if (text.empty()) {
      return std::nullopt;
    }
    std::uint64_t decimal = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') {
        return std::nullopt;
      }
      decimal = decimal * 10 + static_cast<std::uint64_t>(c - '0');
      if (decimal > 2147483647u) {
        return std::nullopt;
      }
    }
    magnitude = static_cast<std::uint32_t>(decimal);
  }
  // Negation wraps in 32 bits: "-$80000000" is -2147483648 as its own negation.
  const std::uint32_t bits = negative ? 0u - magnitude : magnitude;
  return static_cast<std::int32_t>(bits);
}

}  // namespace menu
