// The number syntax: decimal and "$" hexadecimal, sign, and the 32-bit bounds.
#include "formats/number.h"

#include "gtest/gtest.h"

namespace menu {
namespace {

struct NumberCase {
  std::string_view text;
  std::optional<std::int32_t> value;
};

TEST(NumberSyntax, AcceptsExactlyTheDesignedForms) {
  // clang-format off
  const NumberCase cases[] = {
      {"0", 0}, {"7", 7}, {"+7", 7}, {"-7", -7}, {"007", 7},
      {"2147483647", 2147483647}, {"-2147483647", -2147483647},
      {"$1F", 31}, {"$1f", 31}, {"-$10", -16}, {"+$10", 16},
      {"$FFFFFFFF", -1}, {"$80000000", -2147483647 - 1}, {"-$80000000", -2147483647 - 1},
      {"$000000001", 1},  // leading zeros are not significant bits
      // Around the eight digits read at once, with and without a sign.
      {"1234567", 1234567}, {"12345678", 12345678}, {"123456789", 123456789},
      {"+1234567", 1234567}, {"-12345678", -12345678}, {"+123456789", 123456789},
      {"000000000000000012", 12}, {"00000000002147483647", 2147483647},
      // Not numbers: empty, a lone sign or "$", junk, blanks, out of range.
      {"", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt}, {"$", std::nullopt},
      {"-$", std::nullopt}, {"12a", std::nullopt}, {"a12", std::nullopt}, {" 1", std::nullopt},
      {"1 ", std::nullopt}, {"$G", std::nullopt}, {"+-1", std::nullopt}, {"$-1", std::nullopt},
      {"2147483648", std::nullopt}, {"-2147483648", std::nullopt},
      {"00000000002147483648", std::nullopt}, {"12345678a", std::nullopt},
      {"1234567 ", std::nullopt},
      {"99999999999999999999", std::nullopt}, {"$100000000", std::nullopt},
      {"1.5", std::nullopt}, {"0x1F", std::nullopt},
  };
  // clang-format on
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "text '" << c.text << "'");
    EXPECT_EQ(parse_number(c.text), c.value);
  }
}

}  // namespace
}  // namespace menu
