// The word-at-a-time scans of an option token give what their byte-at-a-time references give.
#include "joiner/word_scan.h"

#include <cstdint>
#include <random>
#include <string>

#include "gtest/gtest.h"

namespace menu::word_scan {
namespace {

void expect_same(const std::string& bytes) {
  ASSERT_EQ(bytes.size(), 8u);
  SCOPED_TRACE(testing::Message() << "bytes '" << bytes << "'");
  const std::uint64_t word = load(bytes.data());
  EXPECT_EQ(name_end(word), reference::name_end(bytes.data()));
  const Digits digits = front_digits(word);
  const Digits expected = reference::front_digits(bytes.data());
  EXPECT_EQ(digits.count, expected.count);
  EXPECT_EQ(digits.value, expected.value);
}

// A word's first byte is its lowest, whatever the machine's byte order.
TEST(WordScan, LoadsTheFirstByteAsTheLowest) {
  EXPECT_EQ(load("\x01\x02\x03\x04\x05\x06\x07\x88"), 0x8807060504030201u);
}

// Every place of the first "=" or blank, and of the first byte that ends the digits, with the
// bytes next to the digits in value ('/' and ':') and ones whose high bit is set.
TEST(WordScan, FindsTheFirstStopAtEveryPlace) {
  for (std::size_t at = 0; at <= 8; ++at) {
    for (const char stop :
         {'=', ' ', '/', ':', '\0', '\x80', '\xB0', '\xB9', '\xBD', '\xA0', '\xFF', 'A', '\x01'}) {
      std::string bytes = std::string("98765432").substr(0, at) + std::string(8 - at, stop);
      expect_same(bytes);
      if (at < 8) {
        bytes[at] = stop;
        for (std::size_t k = at + 1; k < 8; ++k) {
          bytes[k] = "=9 0"[k % 4];  // what follows the first stop never counts
        }
        expect_same(bytes);
      }
    }
  }
  expect_same("99999999");
  expect_same("00000000");
  EXPECT_EQ(front_digits(load("12345678")).value, 12345678u);
  EXPECT_EQ(front_digits(load("1234567 ")).value, 1234567u);
  EXPECT_EQ(name_end(load("/SEC=10 ")), 4u);
}

void expect_same_number(std::string_view text) {
  SCOPED_TRACE(testing::Message() << "value text '" << text << "'");
  const TokenNumber number = token_number(text);
  const TokenNumber expected = reference::token_number(text);
  EXPECT_EQ(number.value, expected.value);
  EXPECT_EQ(number.is_number, expected.is_number);
  EXPECT_EQ(number.length, expected.length);
}

// The number of a value text, read eight bytes at a time where they are there, at the bounds
// of the word (seven digits and a blank, eight digits), of nine digits and of the number syntax.
TEST(WordScan, ReadsAValueTextsNumberAsTheNumberSyntaxDoes) {
  constexpr std::string_view kTexts[] = {
      "1234567 ",
      "1234567 /N5=3",
      "12345678 ",
      "1234567x ",
      "1234567",
      "12345678",
      "0 ",
      "7",
      "",
      " ",
      " 5",
      "9 /SEC=1",
      "00000001 ",
      "2147483647 /X",
      "2147483648 /X",
      "-5 /SEC=1",
      "+5",
      "$FF /A",
      "$7FFFFFFF",
      "$100000000",
      "-$80000000 ",
      "x",
      "1x /SEC=1",
      "1=2 3",
      "12\x80 ",
      "123456\t ",
      "123456789",
      "999999999 /X",
      "1234567890",
      "9999999999",
      "4294967296 /X",
      "2147483647",
      "2147483648",
  };
  for (const std::string_view text : kTexts) {
    expect_same_number(text);
  }
  EXPECT_EQ(token_number("1234567 /N5=3").value, 1234567);
  EXPECT_EQ(token_number("1234567 /N5=3").length, 7u);
  EXPECT_FALSE(token_number("1x /SEC=1").is_number);
  EXPECT_EQ(token_number("1x /SEC=1").length, 2u);
}

TEST(WordScan, AgreesWithTheReferenceOnRandomWords) {
  const std::string alphabet(
      "0123456789= /:\x80\xB0\xB9\xBD\xA0\xFF"
      "A\x01\x0F",
      23);
  std::mt19937 random(20);
  for (int i = 0; i < 200000; ++i) {
    std::string bytes(8, ' ');
    for (char& c : bytes) {
      c = alphabet[random() % alphabet.size()];
    }
    expect_same(bytes);
    const std::size_t length = random() % 12;
    std::string text(length, ' ');
    for (char& c : text) {
      c = "0123456789 $-+aF\x80"[random() % 17];
    }
    expect_same_number(text);
  }
}

}  // namespace
}  // namespace menu::word_scan
