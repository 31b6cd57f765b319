// Writing the option tokens of an entry record, element by element of the option table's rows,
// from the record's bytes. The line is made in place: each step writes at `out` and returns the
// end of what it wrote; a step may write up to eight bytes past its end, which what follows
// overwrites (the line's room counts them).
#include "splitter/entry_line_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "formats/little_endian.h"

namespace menu {
namespace entry_line_writer {
namespace {

// "0" .. "999": the text of every number below 1000, a byte's among them, and its length. It is
// written by one four-byte copy; the length byte lands past the digits, where what follows
// overwrites it.
struct ShortText {
  std::array<char, 3> chars;
  std::uint8_t size;
};
static_assert(sizeof(ShortText) == 4);
constexpr std::array<ShortText, 1000> kShortText = [] {
  std::array<ShortText, 1000> text{};
  for (std::size_t v = 0; v < text.size(); ++v) {
    ShortText& t = text[v];
    if (v >= 100) {
      t.chars[t.size++] = static_cast<char>('0' + v / 100);
    }
    if (v >= 10) {
      t.chars[t.size++] = static_cast<char>('0' + v / 10 % 10);
    }
    t.chars[t.size++] = static_cast<char>('0' + v % 10);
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

char* put_short(char* out, std::uint32_t value) {
  std::memcpy(out, &kShortText[value], sizeof(ShortText));
  return out + kShortText[value].size;
}
char* put_three(char* out, std::uint32_t value) {
  std::memcpy(out, kThreeDigits[value].data(), 4);
  return out + 3;
}

// Decimal, three digits at a time: the leading ones as they are, the others with their zeros.
char* put_long_decimal(char* out, std::uint32_t value) {
  if (value < 1000000) {
    return put_three(put_short(out, value / 1000), value % 1000);
  }
  if (value < 1000000000) {
    out = put_short(out, value / 1000000);
  } else {
    out = put_three(put_short(out, value / 1000000000), value / 1000000 % 1000);
  }
  return put_three(put_three(out, value / 1000 % 1000), value % 1000);
}

inline char* put_decimal(char* out, std::uint32_t value) {
  return value < 1000 ? put_short(out, value) : put_long_decimal(out, value);
}

char* put(char* out, char c) {
  *out = c;
  return out + 1;
}

// A long's value: '-2147483648' is out of the joiner's decimal range; the hexadecimal form is
// not.
char* put_signed(char* out, std::int32_t value) {
  if (value == std::numeric_limits<std::int32_t>::min()) {
    std::memcpy(out, "$80000000", 9);
    return out + 9;
  }
  if (value < 0) {
    return put_decimal(put(out, '-'), 0u - static_cast<std::uint32_t>(value));
  }
  return put_decimal(out, static_cast<std::uint32_t>(value));
}

// A hot key written as itself would not come back: control and high codes, '#' (the start of
// the "#" form) and a..z (the joiner upper-cases them) are written as "#" and the code.
bool hot_needs_code(std::uint8_t c) {
  return c < 32 || c == '#' || (c >= 'a' && c <= 'z') || c >= 127;
}

char* put_prefix(char* out, const WrittenElement& element) {
  std::memcpy(out, element.prefix.data(), element.prefix.size());
  return out + element.prefix_size;
}

// HOT's or MIS's token, of a text that is not empty: its length byte, then its characters. A
// hot key that would not come back as itself is written as "#" and its code.
char* put_text(char* out, const WrittenElement& element, const std::uint8_t* field) {
  out = put_prefix(out, element);
  if (element.form == ElementForm::kMis) {
    // A length byte above the capacity is taken as the capacity, as in reading the record.
    const std::size_t size = std::min<std::size_t>(field[0], kTextCapacity);
    std::memcpy(out, field + 1, size);
    return out + size;
  }
  if (const std::uint8_t c = field[1]; hot_needs_code(c)) {
    return put_short(put(out, '#'), c);
  }
  return put(out, static_cast<char>(field[1]));
}

// The token of element `element` of the record `bytes`.
char* put_element(char* out, const WrittenElement& element, const std::uint8_t* bytes) {
  if (element.form == ElementForm::kByte) {
    const std::uint32_t value = bytes[element.at] & element.value_bits;
    return put_short(put_prefix(out, element), value);
  }
  const std::uint8_t* at = bytes + element.at;
  if (element.form == ElementForm::kUnsigned) {
    const std::uint32_t value = static_cast<std::uint32_t>(get_le32(at)) & element.value_bits;
    return put_decimal(put_prefix(out, element), value);
  }
  if (element.form == ElementForm::kSigned) {
    const std::uint32_t value = static_cast<std::uint32_t>(get_le32(at)) & element.value_bits;
    return put_signed(put_prefix(out, element), static_cast<std::int32_t>(value));
  }
  if (element.form == ElementForm::kUnsignedAtEnd) {
    const std::uint32_t value = at + 1 < bytes + kRecordSize ? get_le16(at) : *at;
    return put_decimal(put_prefix(out, element), value & element.value_bits);
  }
  return put_text(out, element, at);
}

// The function number and the token of every element the record's line holds, in the table's
// order.
char* put_entry_line(const EntryLinePlan& plan, char* out, const std::uint8_t* bytes) {
  out = put_short(out, bytes[offset::function]);
  ElementSet written = written_elements(plan.written, bytes);
  if (bytes[offset::function] != 0) {
    for (std::size_t t = 0; t < plan.text_count; ++t) {
      if (bytes[plan.texts[t].at] != 0) {
        written.add(plan.texts[t].number);
      }
    }
  }
  for (std::size_t w = 0; w < plan.set_words; ++w) {
    const WrittenElement* elements = &plan.elements[64 * w];
    for (std::uint64_t bits = written.words[w]; bits != 0; bits &= bits - 1) {
      const auto e = static_cast<std::size_t>(static_cast<unsigned>(std::countr_zero(bits)));
      out = put_element(out, elements[e], bytes);
    }
  }
  return out;
}

}  // namespace
}  // namespace entry_line_writer

void write_entry_line_with(const EntryLinePlan& plan, TextWriter& command,
                           const std::uint8_t* record) {
  command.compose_line<kLongestEntryLine>([&plan, record](char* line) {
    return entry_line_writer::put_entry_line(plan, line, record);
  });
}

namespace {
constexpr EntryLinePlan kEntryLinePlan = make_entry_line_plan(kOptionTable);
}  // namespace

void write_entry_line(TextWriter& command, const std::uint8_t* record) {
  write_entry_line_with(kEntryLinePlan, command, record);
}

void write_entry_line(TextWriter& command, const MenuRecord& record) {
  RecordBytes bytes;
  encode(record, bytes.data());
  write_entry_line(command, bytes.data());
}

}  // namespace menu
