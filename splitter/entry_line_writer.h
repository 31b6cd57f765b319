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
#include <utility>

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
// The line is made in place: each step writes at `out` and returns the end of what it wrote.
namespace entry_line {

// Short texts held in eight bytes, so that each is written by one fixed-size copy: a token's
// prefix (" /N12=") and a number below 1000 ("255"). The copy may run past the text, to at
// most kPieceSize bytes from where it starts; what follows the text overwrites the rest.
inline constexpr std::size_t kPieceSize = 8;
struct Piece {
  std::array<char, kPieceSize> chars{};
  std::size_t size = 0;
};

inline char* put(char* out, const Piece& piece) {
  std::memcpy(out, piece.chars.data(), kPieceSize);
  return out + piece.size;
}
inline char* put(char* out, char c) {
  *out = c;
  return out + 1;
}

char* put_number(char* out, std::uint8_t value);
char* put_number(char* out, std::uint16_t value);
char* put_number(char* out, std::int32_t value);

// The most characters a number of type T takes: "255", "65535", "-2147483647".
template <typename T>
inline constexpr std::size_t kWidestNumber =
    std::numeric_limits<T>::digits10 + 1 + std::is_signed_v<T>;

// The most characters a row's value takes: a number's; HOT's "#255"; MIS as long as it holds.
template <typename Row>
constexpr std::size_t widest_value(const Row& row) {
  using Element = typename Row::Element;
  if constexpr (std::is_integral_v<Element>) {
    return kWidestNumber<Element>;
  } else {
    return row.kind == OptionKind::kHot ? 4 : Element{}.storage().size();
  }
}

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

// The longest line of a table: the function number and every token at its widest, and the
// last piece's copy past its end.
template <const auto& kTable>
constexpr std::size_t longest_line() {
  std::size_t most = kWidestNumber<std::uint8_t> + kPieceSize;
  for_each_row<kTable>([&]<std::size_t I>() {
    constexpr const auto& row = kRow<kTable, I>;
    for (const Piece& prefix : token_prefixes(row)) {
      most += prefix.size + widest_value(row);
    }
  });
  return most;
}

// Bit k set for each lane k of `word` that is not zero, a lane being an element of type T.
// Adding the bits below a lane's top bit to all ones carries into the top bit unless they are
// all zero; multiplied by kGather, the bit at the bottom of lane k lands in the top lane's bit k.
template <typename T>
std::uint64_t nonzero_lanes(std::uint64_t word) {
  constexpr std::size_t kLanes = 8 / sizeof(T);
  constexpr std::size_t kBits = 8 * sizeof(T);
  constexpr std::uint64_t kTops = ~std::uint64_t{0} / ((std::uint64_t{1} << kBits) - 1)
                                  << (kBits - 1);
  constexpr std::uint64_t kGather = [] {
    std::uint64_t gather = 0;
    for (std::size_t k = 0; k < kLanes; ++k) {
      gather |= std::uint64_t{1} << ((kLanes - 1) * kBits + k - k * kBits);
    }
    return gather;
  }();
  const std::uint64_t tops = (((word & ~kTops) + ~kTops) | word) & kTops;
  return (tops >> (kBits - 1)) * kGather >> ((kLanes - 1) * kBits);
}

// Bit i set for each element i that is not `left_out`, found a word of elements at a time:
// those that differ are the lanes of the word XOR the left-out word that are not zero. The
// words start every eight bytes but the last, which ends at the array's end and may overlap
// the one before; each is one load. Most words of most records hold their defaults.
template <typename T, std::size_t n>
std::uint64_t away_from(const std::array<T, n>& values, T left_out) {
  static_assert(n <= 64 && std::endian::native == std::endian::little);
  constexpr std::size_t kLanes = std::min(8 / sizeof(T), n);
  constexpr std::uint64_t kOnes = [] {
    std::uint64_t ones = 0;
    for (std::size_t k = 0; k < kLanes; ++k) {
      ones |= std::uint64_t{1} << (k * 8 * sizeof(T));
    }
    return ones;
  }();
  const std::uint64_t left_out_word = static_cast<std::make_unsigned_t<T>>(left_out) * kOnes;
  const auto word_away = [&](std::size_t first) {
    std::uint64_t word = 0;
    std::memcpy(&word, &values[first], kLanes * sizeof(T));
    return word == left_out_word ? 0 : nonzero_lanes<T>(word ^ left_out_word) << first;
  };
  // Every word in turn, the loop written out.
  return [&]<std::size_t... W>(std::index_sequence<W...>) {
    return (word_away(std::min(W * kLanes, n - kLanes)) | ...);
  }
  (std::make_index_sequence<(n + kLanes - 1) / kLanes>{});
}

// HOT and MIS: written only with a function, and only when not empty. A hot key that would
// not come back as itself is written as "#" and its code.
template <typename Row>
char* put_text_option(char* out, const MenuRecord& record, const Row& row, const Piece& prefix) {
  const auto& value = row.element(record, 0);
  if (record.function == 0 || value == *row.left_out) {
    return out;
  }
  out = put(out, prefix);
  if (row.kind == OptionKind::kMis) {
    return value.put_whole(out);
  }
  if (const auto c = static_cast<std::uint8_t>(value[0]); hot_needs_code(c)) {
    return put_number(put(out, '#'), c);
  }
  return put(out, value[0]);
}

// Row I's tokens: one for each element whose written value is not the row's left-out value.
template <const auto& kTable, std::size_t I>
char* put_option(char* out, const MenuRecord& record) {
  constexpr const auto& row = kRow<kTable, I>;
  using Row = std::remove_cvref_t<decltype(row)>;
  static constexpr std::array<Piece, Row::count> kPrefixes = token_prefixes(row);
  if constexpr (!std::is_integral_v<typename Row::Element>) {
    return put_text_option(out, record, row, kPrefixes[0]);
  } else if constexpr (Row::count == 1) {
    const auto value = row.element(record, 0);
    const auto written = row.low_nibble ? static_cast<typename Row::Element>(value & 15) : value;
    if (!row.left_out || written != *row.left_out) {
      out = put_number(put(out, kPrefixes[0]), written);
    }
    return out;
  } else {
    static_assert(!row.low_nibble && row.left_out, "an array's elements are left out at a value");
    const auto& values = row.field(record);
    for (std::uint64_t away = away_from(values, *row.left_out); away != 0; away &= away - 1) {
      const auto i = static_cast<std::size_t>(std::countr_zero(away));
      out = put_number(put(out, kPrefixes[i]), values[i]);
    }
    return out;
  }
}

// The function number and the tokens of every row, in the table's order. `out` is never
// captured by reference: a pointer held in memory would be read again after every character.
template <const auto& kTable, std::size_t... I>
char* put_entry_line(char* out, const MenuRecord& record, std::index_sequence<I...>) {
  out = put_number(out, record.function);
  ((out = put_option<kTable, I>(out, record)), ...);
  return out;
}

}  // namespace entry_line

template <const auto& kTable>
void write_entry_line_with(TextWriter& command, const MenuRecord& record) {
  command.compose_line<entry_line::longest_line<kTable>()>([&record](char* line) {
    return entry_line::put_entry_line<kTable>(line, record,
                                              std::make_index_sequence<kRowCount<kTable>>{});
  });
}

}  // namespace menu
