// Option tables other than the programs' one, made from its rows, for the tests and fuzz
// targets that hold the table's users to any table.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>

#include "formats/menu_record.h"
#include "formats/option_table.h"

namespace menu::test_rows {

// The programs' rows after one more in front: "/R1=" and on fill the record's reserved bytes,
// the record's last, left out at 0 (elements numbered across a word of the splitter's set, and
// words at the record's end).
inline constexpr auto kWithReserved = [] {
  std::array<OptionRow, std::size(kOptions) + 1> rows{};
  rows[0] = MENU_NUMBER_ROW("R", reserved, kNumberIndexed);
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
    {"A", OptionKind::kNumberIndexed, 32, offsetof(MenuRecord, N), offset::N, Width::kByte, true,
     kDefaultIndexValue},
    {"B", OptionKind::kNumberIndexed, 32, offsetof(MenuRecord, G), offset::G, Width::kByte, true,
     kDefaultIndexValue},
    {"C", OptionKind::kNumberIndexed, 14, offsetof(MenuRecord, ST), offset::ST},
};
static_assert(well_formed(kLongRun));

// Element i of a number row's field as MenuRecord holds it.
inline std::int32_t load_element(const MenuRecord& record, const OptionRow& row, std::size_t i) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(&record) + row.offset +
                            i * static_cast<std::size_t>(row.width);
  switch (row.width) {
    case Width::kByte:
      return *at;
    case Width::kWord: {
      std::uint16_t v;
      std::memcpy(&v, at, sizeof v);
      return v;
    }
    case Width::kLong:
      break;
  }
  std::int32_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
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
