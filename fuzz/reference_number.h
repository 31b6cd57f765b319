// The number syntax read a second way, for the fuzz targets to check the programs' reading
// against: an optional sign, then decimal digits of magnitude at most 2147483647, or "$" and
// hexadecimal digits (either case) of at most 32 significant bits, leading zeros free; the
// value is the magnitude in 32 bits, negated (wrapping) after a "-". nullopt: not a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace menu_fuzz {

inline std::optional<std::int32_t> reference_number(std::string_view t) {
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  const bool hex = !t.empty() && t[0] == '$';
  if (hex) {
    t.remove_prefix(1);
  }
  if (t.empty()) {
    return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  for (const char c : t) {
    const std::string_view digits = hex ? "0123456789abcdef" : "0123456789";
    const char lower = hex && c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
    const std::size_t d = digits.find(lower);
    if (d == std::string_view::npos) {
      return std::nullopt;
    }
    magnitude = magnitude * (hex ? 16 : 10) + d;
    if (magnitude > (hex ? 0xFFFFFFFFull : 2147483647ull)) {
      return std::nullopt;
    }
  }
  const auto bits = static_cast<std::uint32_t>(magnitude);
  return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

}  // namespace menu_fuzz
