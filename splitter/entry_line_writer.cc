// Writing the option tokens of an entry record, row by row of the option table.
#include "splitter/entry_line_writer.h"

namespace menu {

void write_entry_line(TextWriter& command, const MenuRecord& record) {
  write_entry_line_with<kOptions>(command, record);
}

namespace entry_line {
namespace {

// "0" .. "999": the text of every value below 1000, a byte's among them.
constexpr std::array<Piece, 1000> kShortText = [] {
  std::array<Piece, 1000> text{};
  for (std::size_t v = 0; v < text.size(); ++v) {
    Piece& p = text[v];
    if (v >= 100) {
      p.chars[p.size++] = static_cast<char>('0' + v / 100);
    }
    if (v >= 10) {
      p.chars[p.size++] = static_cast<char>('0' + v / 10 % 10);
    }
    p.chars[p.size++] = static_cast<char>('0' + v % 10);
  }
  return text;
}();

// "000" .. "999": three digits of a longer number, each in four bytes for one copy.
constexpr std::array<std::array<char, 4>, 1000> kThreeDigits = [] {
  std::array<std::array<char, 4>, 1000> digits{};
  for (std::size_t v = 0; v < digits.size(); ++v) {
    digits[v] = {static_cast<char>('0' + v / 100), static_cast<char>('0' + v / 10 % 10),
                 static_cast<char>('0' + v % 10), '\0'};
  }
  return digits;
}();

// Decimal, three digits at a time: the leading ones as they are, the others with their zeros.
char* put_decimal(char* out, std::uint32_t value) {
  if (value < 1000) {
    return put(out, kShortText[value]);
  }
  out = put_decimal(out, value / 1000);
  std::memcpy(out, kThreeDigits[value % 1000].data(), 4);
  return out + 3;
}

}  // namespace

char* put_number(char* out, std::uint8_t value) { return put(out, kShortText[value]); }

char* put_number(char* out, std::uint16_t value) { return put_decimal(out, value); }

char* put_number(char* out, std::int32_t value) {
  // '-2147483648' is out of the joiner's decimal range; the hexadecimal form is not.
  if (value == std::numeric_limits<std::int32_t>::min()) {
    std::memcpy(out, "$80000000", 9);
    return out + 9;
  }
  if (value < 0) {
    return put_decimal(put(out, '-'), 0u - static_cast<std::uint32_t>(value));
  }
  return put_decimal(out, static_cast<std::uint32_t>(value));
}

}  // namespace entry_line
}  // namespace menu
