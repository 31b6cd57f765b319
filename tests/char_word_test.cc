// Eight characters at once: each word helper against the rule it states, byte by byte.
#include "formats/char_word.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace menu::char_word {
namespace {

// The word with byte `value` at position `at` and `filler` in every other.
std::uint64_t word_with(unsigned value, std::size_t at, unsigned char filler) {
  // The multiplication copies `filler` into all eight bytes; it is at most 255, so no byte carries
  // into the next.
  std::uint64_t word = 0x0101010101010101ull * filler;
  // Position 0 is the lowest byte. `at` must stay below 8, since a shift by 64 or more is
  // undefined.
  word &= ~(0xFFull << 8 * at);
  return word | static_cast<std::uint64_t>(value) << 8 * at;
}

TEST(CharWord, MarksExactlyTheBytesOfItsRule) {
  for (std::size_t at = 0; at < kChars; ++at) {
    for (unsigned value = 0; value < 256; ++value) {
      SCOPED_TRACE(testing::Message() << "byte " << value << " at " << at);
      // 'x' is neither '=', zero nor a digit, yet upper() must change it, so the comparison of the
      // whole word covers the filler bytes too.
      const std::uint64_t word = word_with(value, at, 'x');
      const std::uint64_t mark = kHigh & 0xFFull << 8 * at;
      EXPECT_EQ(bytes_of(word, '=') & mark, value == '=' ? mark : 0);
      EXPECT_EQ(zero_bytes(word) & mark, value == 0 ? mark : 0);
      EXPECT_EQ(non_digits(word) & mark, value >= '0' && value <= '9' ? 0 : mark);
      const unsigned upper_value = value >= 'a' && value <= 'z' ? value - 'a' + 'A' : value;
      EXPECT_EQ(upper(word), word_with(upper_value, at, 'X'));
      EXPECT_EQ(first(mark), at);
    }
  }
  // With no mark set, the result is one past the last position.
  EXPECT_EQ(first(0), kChars);
}

TEST(CharWord, DigitsValueTakesTheFirstNDigits) {
  const std::string digits = "9081726354";
  for (std::size_t n = 1; n <= kChars; ++n) {
    std::uint64_t word = 0;
    std::memcpy(&word, digits.data(), kChars);
    // The word holds eight digits for every n, so those after the first n must not count: n = 3
    // gives 908 from "90817263".
    EXPECT_EQ(digits_value(word, n), std::stoul(digits.substr(0, n))) << n;
  }
  EXPECT_EQ(digits_value(0x3939393939393939ull, 8), 99999999u);
  EXPECT_EQ(digits_value(0x3030303030303030ull, 8), 0u);
}

TEST(CharWord, WordAtReadsNoFurtherThanTheText) {
  const std::string text = "0123456789AB";
  for (std::size_t size = 0; size <= text.size(); ++size) {
    for (std::size_t at = 0; at <= size; ++at) {
      std::uint64_t expected = 0;
      for (std::size_t i = at; i < size && i < at + kChars; ++i) {
        // Bytes past `size` stay zero although `text` goes on there: size 10 at 8 gives 0x3938,
        // and `at` equal to `size` gives 0.
        expected |= static_cast<std::uint64_t>(text[i]) << 8 * (i - at);
      }
      EXPECT_EQ(word_at(std::string_view(text).substr(0, size), at), expected)
          << "size " << size << " at " << at;
    }
  }
}

}  // namespace
}  // namespace menu::char_word
