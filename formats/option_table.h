// The option table: every option of a command-file entry line, in the order the splitter
// writes them: its name, how the name is read, where its value lies in the record, the value
// at which the splitter leaves it out and how its value is written. The joiner's entry line
// reader and the splitter's entry line writer both work from this table alone. A new option is
// a row here and the other places README.md lists under "Adding an option" (its field in
// MenuRecord, its offset, encode and decode, the manual's and README's lines, the fuzz model).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "formats/menu_record.h"

namespace menu {

enum class OptionKind : std::uint8_t {
  kScalar,         // "SEC": the whole three-letter name
  kDigitIndexed,   // "NF": two letters and the index digit, NF1..NF4
  kNumberIndexed,  // "N": one letter and an index number, N1..N32
  kHot,            // "HOT": one character, or "#" and its code; only with a function
  kMis,            // "MIS": the rest of the line; only with a function
};

// How a number is held: a byte, a word or a signed long.
enum class Width : std::uint8_t { kByte = 1, kWord = 2, kLong = 4 };

// One row. A number's elements lie `count` in a row from `offset` in MenuRecord, each of
// `width`, and from `record_offset` in the record's bytes; a text's field is reached through
// `text` and `set_text` in MenuRecord, and is its length byte and characters from
// `record_offset` in the record's bytes.
struct OptionRow {
  std::string_view name;
  OptionKind kind;
  std::size_t count = 1;
  std::size_t offset = 0;
  std::size_t record_offset = 0;
  Width width = Width::kByte;
  // The splitter writes no token for an element while its written value is `left_out`;
  // none for an option written always.
  bool has_left_out = true;
  std::int32_t left_out = 0;
  bool low_nibble = false;  // written as its low four bits (the colours)
  std::string_view (*text)(const MenuRecord&) = nullptr;
  void (*set_text)(MenuRecord&, std::string_view) = nullptr;

  constexpr bool is_number() const { return kind != OptionKind::kHot && kind != OptionKind::kMis; }
};

// The row of an option named `name_` that fills a number field of MenuRecord: its offsets,
// count and width are taken from the field itself.
#define MENU_NUMBER_ROW(name_, field, kind_, ...)                                   \
  OptionRow {                                                                       \
    name_, OptionKind::kind_,                                                       \
        sizeof(MenuRecord::field) / sizeof(number_element(&MenuRecord::field)),     \
        offsetof(MenuRecord, field), offset::field,                                 \
        static_cast<Width>(sizeof(number_element(&MenuRecord::field))), __VA_ARGS__ \
  }

// The element type of a number field: the field, or the element of an array field.
template <typename T>
T number_element(T MenuRecord::*);
template <typename T, std::size_t n>
T number_element(std::array<T, n> MenuRecord::*);

static_assert(std::is_standard_layout_v<MenuRecord>, "rows reach fields by their offset");

// clang-format off
inline constexpr OptionRow kOptions[] = {
    MENU_NUMBER_ROW("SEC", SEC, kScalar),
    MENU_NUMBER_ROW("MSC", MSC, kScalar),
    MENU_NUMBER_ROW("NF", NF, kDigitIndexed),
    MENU_NUMBER_ROW("FL", FL, kDigitIndexed),
    MENU_NUMBER_ROW("TLF", TLF, kScalar),
    MENU_NUMBER_ROW("TUS", TUS, kScalar),
    MENU_NUMBER_ROW("AGE", AGE, kScalar),
    MENU_NUMBER_ROW("TER", TER, kScalar),
    MENU_NUMBER_ROW("SPE", SPE, kScalar),
    MENU_NUMBER_ROW("MSP", MSP, kScalar),
    MENU_NUMBER_ROW("CRE", CRE, kScalar),
    MENU_NUMBER_ROW("COS", COS, kScalar),
    MENU_NUMBER_ROW("MNC", MNC, kScalar),
    MENU_NUMBER_ROW("N", N, kNumberIndexed, true, kDefaultIndexValue),
    MENU_NUMBER_ROW("G", G, kNumberIndexed, true, kDefaultIndexValue),
    MENU_NUMBER_ROW("ST", ST, kDigitIndexed),
    MENU_NUMBER_ROW("ET", ET, kDigitIndexed, true, kDefaultEndTime),
    // FGC is written in every entry line: left out at 0, it would join as 7. A BGC whose low
    // bits are 0 is left out like BGC 0: '/BGC=0' would join to the same byte, but split
    // again it would vanish.
    MENU_NUMBER_ROW("FGC", FGC, kScalar, false, 0, true),
    MENU_NUMBER_ROW("BGC", BGC, kScalar, true, 0, true),
    {"HOT", OptionKind::kHot, 1, 0, offset::HOT, Width::kByte, true, 0, false,
     [](const MenuRecord& r) { return r.HOT.view(); },
     [](MenuRecord& r, std::string_view s) { r.HOT.assign(s); }},
    {"MIS", OptionKind::kMis, 1, 0, offset::MIS, Width::kByte, true, 0, false,
     [](const MenuRecord& r) { return r.MIS.view(); },
     [](MenuRecord& r, std::string_view s) { r.MIS.assign(s); }},
};
// clang-format on

// The rows of a table, built from them once, and the row each name reads: `row_of[name_index]`
// for the three characters of a token's name, upper-cased and blank-padded, or kNoRow. A row
// takes every name that has its letters: all three of a whole name (SEC), the first two of a
// prefix (NF: NF1, NFX), the first of a letter (N: N5, N$A); the first row in table order that
// takes a name reads it. Names are letters only, so a character in a name matches a row only
// as its letter: any other is one "no letter" cell.
inline constexpr std::size_t kMaxRows = 64;
inline constexpr std::size_t kMaxElements = 256;
inline constexpr std::uint8_t kNoRow = 255;
inline constexpr std::size_t kLetterCells = 27;  // 0 for no letter, then A to Z
inline constexpr std::size_t kNameCells = kLetterCells * kLetterCells * kLetterCells;

// The cell of each character of a name: its letter's place in the alphabet from 1, either
// case, or 0. One load a character: two range tests a character made the dense join slower
// than the chain of rows by first letter that the table replaced (bench/README.md).
inline constexpr auto kLetterCell = [] {
  std::array<std::uint8_t, 256> cells{};
  for (std::size_t letter = 0; letter < 26; ++letter) {
    cells['A' + letter] = static_cast<std::uint8_t>(letter + 1);
    cells['a' + letter] = static_cast<std::uint8_t>(letter + 1);
  }
  return cells;
}();
constexpr std::size_t letter_cell(char c) { return kLetterCell[static_cast<unsigned char>(c)]; }

// The place in `row_of` of a name's three characters.
constexpr std::size_t name_index(char first, char second, char third) {
  return (letter_cell(first) * kLetterCells + letter_cell(second)) * kLetterCells +
         letter_cell(third);
}

struct OptionTable {
  std::span<const OptionRow> rows;
  std::array<std::uint8_t, kNameCells> row_of{};
};

// Each row, from the last to the first, marks the names it takes, so that an earlier row's
// mark stays. A row's free places take every cell, "no letter" too.
constexpr OptionTable make_option_table(std::span<const OptionRow> rows) {
  OptionTable table{rows};
  table.row_of.fill(kNoRow);
  for (std::size_t r = rows.size(); r-- > 0;) {
    const std::string_view name = rows[r].name;
    const std::size_t first = letter_cell(name[0]);
    for (std::size_t second = 0; second < kLetterCells; ++second) {
      if (name.size() >= 2 && second != letter_cell(name[1])) {
        continue;
      }
      for (std::size_t third = 0; third < kLetterCells; ++third) {
        if (name.size() == 3 && third != letter_cell(name[2])) {
          continue;
        }
        table.row_of[(first * kLetterCells + second) * kLetterCells + third] =
            static_cast<std::uint8_t>(r);
      }
    }
  }
  return table;
}

// A table is well formed when each name has the letters its kind reads (a digit index has
// at most 9 elements), names are upper case, and a name never takes tokens from a later row
// whose name it starts: the first row a name matches is the one that reads it.
constexpr bool well_formed(std::span<const OptionRow> rows) {
  bool ok = rows.size() <= kMaxRows;
  std::size_t elements = 0;
  for (const OptionRow& row : rows) {
    switch (row.kind) {
      case OptionKind::kDigitIndexed:
        ok = ok && row.name.size() == 2 && row.count <= 9;
        break;
      case OptionKind::kNumberIndexed:
        ok = ok && row.name.size() == 1 && row.count <= 99;
        break;
      default:
        ok = ok && row.name.size() == 3 && row.count == 1;
    }
    ok = ok && (!row.low_nibble || row.count == 1);
    ok = ok && row.record_offset + row.count * static_cast<std::size_t>(row.width) <= kRecordSize;
    elements += row.count;
    for (const char c : row.name) {
      ok = ok && c >= 'A' && c <= 'Z';
    }
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      ok = ok && !rows[j].name.starts_with(rows[i].name) && rows[i].name != rows[j].name;
    }
  }
  return ok && elements <= kMaxElements;
}
static_assert(well_formed(kOptions));

inline constexpr OptionTable kOptionTable = make_option_table(kOptions);

// Stores the low bits of `value` that element i of a number row's field takes; returns what
// was stored.
inline std::int32_t store_element(MenuRecord& record, const OptionRow& row, std::size_t i,
                                  std::int32_t value) {
  const std::size_t bytes = static_cast<std::size_t>(row.width);
  auto* at = reinterpret_cast<unsigned char*>(&record) + row.offset + i * bytes;
  switch (row.width) {
    case Width::kByte:
      *at = static_cast<std::uint8_t>(value);
      return *at;
    case Width::kWord: {
      const auto v = static_cast<std::uint16_t>(value);
      std::memcpy(at, &v, sizeof v);
      return v;
    }
    case Width::kLong:
      break;
  }
  std::memcpy(at, &value, sizeof value);
  return value;
}

// The largest value an element of a number row holds.
inline constexpr std::int64_t largest(Width width) {
  switch (width) {
    case Width::kByte:
      return 255;
    case Width::kWord:
      return 65535;
    case Width::kLong:
      break;
  }
  return 2147483647;
}

}  // namespace menu
