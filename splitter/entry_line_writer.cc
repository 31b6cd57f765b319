// Writing the option tokens of an entry record, row by row of the option table. The line is
// made in place: each step writes at `out` and returns the end of what it wrote.
#include "splitter/entry_line_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace menu {
namespace entry_line_writer {
namespace {

// Short texts held in eight bytes, so that each is written by one fixed-size copy: a token's
// prefix (" /N12=") and a number below 1000 ("255"). The copy may run past the text, to at
// most eight bytes from where it starts; what follows the text overwrites the rest.
char* put(char* out, const TokenPrefix& piece) {
  std::memcpy(out, piece.chars.data(), piece.chars.size());
  return out + piece.size;
}
char* put(char* out, char c) {
  *out = c;
  return out + 1;
}

// "0" .. "999": the text of every value below 1000, a byte's among them.
constexpr std::array<TokenPrefix, 1000> kShortText = [] {
  std::array<TokenPrefix, 1000> text{};
  for (std::size_t v = 0; v < text.size(); ++v) {
    TokenPrefix& p = text[v];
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

// A hot key written as itself would not come back: control and high codes, '#' (the start of
// the "#" form) and a..z (the joiner upper-cases them) are written as "#" and the code.
bool hot_needs_code(std::uint8_t c) {
  return c < 32 || c == '#' || (c >= 'a' && c <= 'z') || c >= 127;
}

// HOT and MIS: written only with a function, and only when not empty. A hot key that would
// not come back as itself is written as "#" and its code.
char* put_text_option(char* out, const MenuRecord& record, const OptionRow& row,
                      const TokenPrefix& prefix) {
  const std::string_view value = row.text(record);
  if (record.function == 0 || value.empty()) {
    return out;
  }
  out = put(out, prefix);
  if (row.kind == OptionKind::kMis) {
    std::memcpy(out, value.data(), value.size());
    return out + value.size();
  }
  if (const auto c = static_cast<std::uint8_t>(value[0]); hot_needs_code(c)) {
    return put_number(put(out, '#'), c);
  }
  return put(out, value[0]);
}

// One token for each element of a number row whose written value is not the row's left-out
// value; the elements are of type T. Eight bytes of elements all at the left-out value are
// passed over at once, the last eight ending at the field's end: most arrays of most records
// hold their defaults.
template <typename T>
char* put_elements(char* out, const unsigned char* field, const OptionRow& row,
                   const TokenPrefix* prefixes) {
  // Held apart from the row: what is written at `out` might otherwise be taken to change it.
  const std::size_t count = row.count;
  const bool has_left_out = row.has_left_out;
  const bool low_nibble = row.low_nibble;
  const auto left_out = static_cast<T>(row.left_out);
  const auto put_element = [&](std::size_t i) {
    T value;
    std::memcpy(&value, field + i * sizeof(T), sizeof value);
    if (low_nibble) {
      value = static_cast<T>(value & 15);
    }
    if (!has_left_out || value != left_out) {
      out = put_number(put(out, prefixes[i]), value);
    }
  };
  constexpr std::size_t kRun = 8 / sizeof(T);
  if (!has_left_out || count < kRun) {
    for (std::size_t i = 0; i < count; ++i) {
      put_element(i);
    }
    return out;
  }
  std::array<T, kRun> quiet;
  quiet.fill(left_out);
  for (std::size_t run = 0; run < count; run += kRun) {
    const std::size_t first = std::min(run, count - kRun);
    if (std::memcmp(field + first * sizeof(T), quiet.data(), sizeof quiet) != 0) {
      for (std::size_t i = run; i < first + kRun; ++i) {
        put_element(i);
      }
    }
  }
  return out;
}

// A number row's tokens, by the type of its elements.
char* put_number_option(char* out, const MenuRecord& record, const OptionRow& row,
                        const TokenPrefix* prefixes) {
  const unsigned char* field = field_bytes(record, row);
  switch (row.width) {
    case Width::kByte:
      return put_elements<std::uint8_t>(out, field, row, prefixes);
    case Width::kWord:
      return put_elements<std::uint16_t>(out, field, row, prefixes);
    case Width::kLong:
      break;
  }
  return put_elements<std::int32_t>(out, field, row, prefixes);
}

// The function number and the tokens of every row, in the table's order.
char* put_entry_line(const OptionTable& table, char* out, const MenuRecord& record) {
  out = put_number(out, record.function);
  const std::size_t rows = table.rows.size();
  for (std::size_t r = 0; r < rows; ++r) {
    const OptionRow& row = table.rows[r];
    const TokenPrefix* prefixes = &table.prefixes[table.first_prefix[r]];
    out = row.is_number() ? put_number_option(out, record, row, prefixes)
                          : put_text_option(out, record, row, prefixes[0]);
  }
  return out;
}

}  // namespace
}  // namespace entry_line_writer

void write_entry_line_with(const OptionTable& table, TextWriter& command,
                           const MenuRecord& record) {
  command.compose_line<kLongestEntryLine>([&table, &record](char* line) {
    return entry_line_writer::put_entry_line(table, line, record);
  });
}

void write_entry_line(TextWriter& command, const MenuRecord& record) {
  write_entry_line_with(kOptionTable, command, record);
}

}  // namespace menu
