// The entry line writer: the canonical command-file line of one entry record.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

#include "formats/menu_record.h"
#include "formats/option_table.h"
#include "formats/text_file.h"

namespace menu {

// The function number, then a token for every field away from its default, in the option
// table's order, then the line end. The joiner reads the line back into the same record.
void write_entry_line(TextWriter& command, const MenuRecord& record);

// The same with the options of any table; the splitter's are kOptions.
template <const auto& kTable>
void write_entry_line_with(TextWriter& command, const MenuRecord& record);

// ---- The line of a record for the options of any table; the splitter's are kOptions.
namespace entry_line {

// Short texts held in eight bytes, so that each is added by one fixed-size copy: a token's
// prefix (" /N12=") and a byte value ("255").
struct Piece {
  std::array<char, 8> chars{};
  std::size_t size = 0;
};

// One entry line, composed in memory and handed to the file in one write. The longest line,
// every field away from its default and a full MIS, is 1,119 characters; a piece's copy may
// run eight bytes past the text.
class LineBuffer {
 public:
  void add(std::string_view s) {
    std::memcpy(end_, s.data(), s.size());
    end_ += s.size();
  }
  void add(char c) { *end_++ = c; }
  void add(const Piece& piece) {
    std::memcpy(end_, piece.chars.data(), sizeof piece.chars);
    end_ += piece.size;
  }
  void add_number(std::uint32_t value);
  void add_number(std::int32_t value);
  void add_number(std::uint16_t value) { add_number(std::uint32_t{value}); }
  void add_number(std::uint8_t value);
  std::string_view view() const {
    return {chars_.data(), static_cast<std::size_t>(end_ - chars_.data())};
  }

 private:
  std::array<char, 1152 + sizeof(Piece::chars)> chars_;
  char* end_ = chars_.data();
};

// A hot key written as itself would not come back: control and high codes, '#' (the start of
// the "#" form) and a..z (the joiner upper-cases them) are written as "#" and the code.
inline bool hot_needs_code(std::uint8_t c) {
  return c < 32 || c == '#' || (c >= 'a' && c <= 'z') || c >= 127;
}

// " /" + name + index + "=" for each element of a row: " /SEC=", " /N1=" .. " /N32=".
template <typename Row>
constexpr std::array<Piece, Row::count> token_prefixes(const Row& row) {
  std::array<Piece, Row::count> prefixes{};
  for (std::size_t i = 0; i < Row::count; ++i) {
    Piece& p = prefixes[i];
    const auto add = [&p](char c) { p.chars[p.size++] = c; };
    add(' ');
    add('/');
    for (const char c : row.name) {
      add(c);
    }
    if (row.kind == OptionKind::kDigitIndexed || row.kind == OptionKind::kNumberIndexed) {
      if (i + 1 >= 10) {
        add(static_cast<char>('0' + (i + 1) / 10));
      }
      add(static_cast<char>('0' + (i + 1) % 10));
    }
    add('=');
  }
  return prefixes;
}

// Bit i set for each element i that is not `left_out`. Most records hold their defaults, so
// the elements are compared eight bytes at a time before one by one.
template <typename T, std::size_t n>
std::uint64_t away_from(const std::array<T, n>& values, T left_out) {
  static_assert(n <= 64);
  constexpr std::size_t kGroup = 8 / sizeof(T) > 0 ? 8 / sizeof(T) : 1;
  std::array<T, kGroup> defaults;
  defaults.fill(left_out);
  std::uint64_t mask = 0;
  for (std::size_t first = 0; first < n; first += kGroup) {
    const std::size_t size = std::min(kGroup, n - first);
    if (std::memcmp(&values[first], defaults.data(), size * sizeof(T)) == 0) {
      continue;
    }
    for (std::size_t i = first; i < first + size; ++i) {
      mask |= std::uint64_t{values[i] != left_out} << i;
    }
  }
  return mask;
}

// HOT and MIS: written only with a function, and only when not empty. A hot key that would
// not come back as itself is written as "#" and its code.
template <typename Row>
void add_text_option(LineBuffer& line, const MenuRecord& record, const Row& row,
                     const Piece& prefix) {
  const auto& value = row.element(record, 0);
  if (record.function == 0 || value == *row.left_out) {
    return;
  }
  line.add(prefix);
  if (row.kind == OptionKind::kMis) {
    line.add(value.view());
  } else if (const auto c = static_cast<std::uint8_t>(value[0]); hot_needs_code(c)) {
    line.add('#');
    line.add_number(c);
  } else {
    line.add(static_cast<char>(c));
  }
}

// Row I's tokens: one for each element whose written value is not the row's left-out value.
template <const auto& kTable, std::size_t I>
void add_option(LineBuffer& line, const MenuRecord& record) {
  constexpr const auto& row = kRow<kTable, I>;
  using Row = std::remove_cvref_t<decltype(row)>;
  static constexpr std::array<Piece, Row::count> kPrefixes = token_prefixes(row);
  if constexpr (!std::is_integral_v<typename Row::Element>) {
    add_text_option(line, record, row, kPrefixes[0]);
  } else if constexpr (Row::count == 1) {
    const auto value = row.element(record, 0);
    const auto written = row.low_nibble ? static_cast<typename Row::Element>(value & 15) : value;
    if (!row.left_out || written != *row.left_out) {
      line.add(kPrefixes[0]);
      line.add_number(written);
    }
  } else {
    static_assert(!row.low_nibble && row.left_out, "an array's elements are left out at a value");
    const auto& values = row.field(record);
    for (std::uint64_t away = away_from(values, *row.left_out); away != 0; away &= away - 1) {
      const auto i = static_cast<std::size_t>(std::countr_zero(away));
      line.add(kPrefixes[i]);
      line.add_number(values[i]);
    }
  }
}

// The function number and the tokens of every row, in the table's order.
template <const auto& kTable>
void compose_entry_line(LineBuffer& line, const MenuRecord& record) {
  line.add_number(record.function);
  for_each_row<kTable>([&]<std::size_t I>() { add_option<kTable, I>(line, record); });
}

}  // namespace entry_line

template <const auto& kTable>
void write_entry_line_with(TextWriter& command, const MenuRecord& record) {
  entry_line::LineBuffer line;
  entry_line::compose_entry_line<kTable>(line, record);
  command.write_line(line.view());
}

}  // namespace menu
