// Writing the option tokens of an entry record, row by row of the option table.
#include "splitter/entry_line_writer.h"

namespace menu {

void write_entry_line(TextWriter& command, const MenuRecord& record) {
  write_entry_line_with<kOptions>(command, record);
}

namespace entry_line {
namespace {

// "0" .. "255": the text of every byte value.
constexpr std::array<Piece, 256> kByteText = [] {
  std::array<Piece, 256> text{};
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

}  // namespace

char* put_number(char* out, std::uint8_t value) { return put(out, kByteText[value]); }

char* put_number(char* out, std::uint16_t value) {
  return std::to_chars(out, out + kWidestNumber<std::uint16_t>, value).ptr;
}

char* put_number(char* out, std::int32_t value) {
  // '-2147483648' is out of the joiner's decimal range; the hexadecimal form is not.
  if (value == std::numeric_limits<std::int32_t>::min()) {
    std::memcpy(out, "$80000000", 9);
    return out + 9;
  }
  return std::to_chars(out, out + kWidestNumber<std::int32_t>, value).ptr;
}

}  // namespace entry_line
}  // namespace menu
