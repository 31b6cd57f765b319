// Eight characters of a text looked at as one 64-bit word, the first in the low byte: the
// readers find a token's end and a number's digits in a few instructions, with no loop whose
// exit depends on the length.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace menu::char_word {

static_assert(std::endian::native == std::endian::little);

inline constexpr std::size_t kChars = 8;
inline constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
inline constexpr std::uint64_t kHigh = 0x8080808080808080ull;

// The characters of `text` from `at` on, at most eight; past the end of the text the bytes
// are zero. Near the end of a text of eight or more, its last eight are read and moved down.
inline std::uint64_t word_at(std::string_view text, std::size_t at) {
  std::uint64_t word = 0;
  const std::size_t left = text.size() - at;
  if (left >= kChars) [[likely]] {
    std::memcpy(&word, text.data() + at, kChars);
  } else if (text.size() >= kChars && left > 0) {
    std::memcpy(&word, text.data() + text.size() - kChars, kChars);
    word >>= 8 * (kChars - left);
  } else {
    for (std::size_t i = at; i < text.size(); ++i) {
      word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << 8 * (i - at);
    }
  }
  return word;
}

// The high bit of each byte that is zero.
constexpr std::uint64_t zero_bytes(std::uint64_t word) {
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}
// The high bit of each byte that is `c`.
constexpr std::uint64_t bytes_of(std::uint64_t word, char c) {
  return zero_bytes(word ^ (0x0101010101010101ull * static_cast<unsigned char>(c)));
}
// The high bit of each byte that is not a decimal digit.
constexpr std::uint64_t non_digits(std::uint64_t word) {
  const std::uint64_t x = word ^ 0x3030303030303030ull;  // a digit becomes 0..9
  return (((x & kLow7) + 0x7676767676767676ull) | x) & kHigh;
}

// The word with each of its letters a..z upper-cased.
constexpr std::uint64_t upper(std::uint64_t word) {
  const std::uint64_t low = word & kLow7;
  const std::uint64_t from_a = low + 0x1F1F1F1F1F1F1F1Full;  // high bit set from 'a' on
  const std::uint64_t past_z = low + 0x0505050505050505ull;  // high bit set past 'z'
  return word ^ ((from_a & ~past_z & ~word & kHigh) >> 2);
}

// The position of the first byte a mask marks; kChars when it marks none.
constexpr std::size_t first(std::uint64_t mask) {
  // The marks moved to each byte's low bit, and one more in bit 63 for none: never zero.
  return static_cast<std::size_t>(std::countr_zero(mask >> 7 | 1ull << 63) + 1) / 8;
}

// The value of the first `n` bytes of `word`, 1 to 8 decimal digits.
constexpr std::uint32_t digits_value(std::uint64_t word, std::size_t n) {
  // The digits moved to the top bytes, with zeros before them: eight digits always.
  std::uint64_t v = (word - 0x3030303030303030ull) << 8 * (kChars - n);
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;           // four two-digit values
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;         // two four-digit values
  return static_cast<std::uint32_t>(v * 10000 + (v >> 32));  // low 32 bits: the eight digits
}

}  // namespace menu::char_word
