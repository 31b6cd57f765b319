// Option tables other than the programs' one, made from its rows, for the tests and fuzz
// targets that hold the table's users to any table.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "formats/little_endian.h"
#include "formats/menu_record.h"
#include "formats/option_table.h"

namespace menu::test_rows {

// The programs' rows after one more in front: "/R1=" and on fill the record's reserved bytes,
// the record's last, left out at 0 (elements numbered across a word of the splitter's set, and
// words at the record's end).
inline constexpr auto kWithReserved = [] {
  std::array<OptionRow, std::size(kOptions) + 1> rows{};
  rows[0] = {.name = "R",
             .kind = OptionKind::kNumberIndexed,
             .offset = offset::reserved,
             .count = kRecordSize - offset::reserved};
  std::copy(std::begin(kOptions), std::end(kOptions), rows.begin() + 1);
  return rows;
}();
static_assert(well_formed(kWithReserved));

// The programs' rows backwards: no element follows its neighbour in the record. (The joiner
// could not read by it: "N" would take the tokens of "NF".)
inline constexpr auto kBackward = [] {
  std::array<OptionRow, std::size(kOptions)> rows{};
  std::reverse_copy(std::begin(kOptions), std::end(kOptions), rows.begin());
  return rows;
}();

// Three rows of bytes over N, G and ST, 78 elements one after another in the table and in the
// record: a run of the most elements, 64, and one after it.
inline constexpr OptionRow kLongRun[] = {
    {.name = "A",
     .kind = OptionKind::kNumberIndexed,
     .offset = offset::N,
     .count = 32,
     .left_out = kDefaultIndexValue},
    {.name = "B",
     .kind = OptionKind::kNumberIndexed,
     .offset = offset::G,
     .count = 32,
     .left_out = kDefaultIndexValue},
    {.name = "C", .kind = OptionKind::kNumberIndexed, .offset = offset::ST, .count = 14},
};
static_assert(well_formed(kLongRun));

// Element i of a number row in the record `bytes`.
inline std::int32_t load_element(const std::uint8_t* bytes, const OptionRow& row, std::size_t i) {
  const std::uint8_t* at = bytes + row.offset + i * static_cast<std::size_t>(row.width);
  switch (row.width) {
    case Width::kByte:
      return *at;
    case Width::kWord:
      return get_le16(at);
    case Width::kLong:
      break;
  }
  return get_le32(at);
}

// The row a token's name reads, found character by character: the first row, in table
// order, whose letters the name starts with, its lower-case letters taken as upper case;
// kNoRow when none does.
inline std::uint8_t row_by_letters(std::span<const OptionRow> rows, const char (&name)[3]) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    bool takes = true;
    for (std::size_t i = 0; i < rows[r].name.size(); ++i) {
      char c = name[i];
      if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
      }
      takes = takes && c == rows[r].name[i];
    }
    if (takes) {
      return static_cast<std::uint8_t>(r);
    }
  }
  return kNoRow;
}

}  // namespace menu::test_rows
