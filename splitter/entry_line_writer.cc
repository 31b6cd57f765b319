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

void LineBuffer::add_number(std::uint8_t value) { add(kByteText[value]); }

// Decimal, written in place from its last digit back.
void LineBuffer::add_number(std::uint32_t value) {
  std::size_t digits = 1;
  for (std::uint32_t rest = value; rest >= 10; rest /= 10) {
    ++digits;
  }
  end_ += digits;
  char* digit = end_;
  do {
    *--digit = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
}

void LineBuffer::add_number(std::int32_t value) {
  // '-2147483648' is out of the joiner's decimal range; the hexadecimal form is not.
  if (value == std::numeric_limits<std::int32_t>::min()) {
    add("$80000000");
    return;
  }
  if (value < 0) {
    add('-');
  }
  add_number(value < 0 ? 0u - static_cast<std::uint32_t>(value)
                       : static_cast<std::uint32_t>(value));
}

}  // namespace entry_line
}  // namespace menu
