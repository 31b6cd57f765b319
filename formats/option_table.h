// The option table: every option of a command-file entry line, in the order the splitter
// writes them: its name, how the name is read, where its value lies in the record's bytes, the
// value it holds in the reset record, the value at which the splitter leaves it out and how its
// value is written. The joiner's entry line reader and the splitter's entry line writer both
// work from this table alone, on the record's bytes. Adding an option is a row here (its bytes
// taken from the reserved ones, named in `offset::`), and its lines in the manual and README
// that tests/option_docs_test checks.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "formats/little_endian.h"
#include "formats/menu_record.h"

namespace menu {

enum class OptionKind : std::uint8_t {
  kScalar,         // "SEC": the whole three-letter name
  kDigitIndexed,   // "NF": two letters and the index digit, NF1..NF4
  kNumberIndexed,  // "N": one letter and an index number, N1..N32
  kHot,            // "HOT": one character, or "#" and its code; only with a function
  kMis,            // "MIS": the rest of the line; only with a function
};

// How a number is held: a byte, a word or a signed long, little-endian.
enum class Width : std::uint8_t { kByte = 1, kWord = 2, kLong = 4 };

// One row. A number's `count` elements lie one after another from byte `offset` of the record,
// each of `width`, and hold `reset` in the reset record. A text (HOT, MIS) is its length byte
// at `offset` and up to `capacity` characters after it, the bytes past its length 0. In this
// order the members make a row of 64 bytes on a 64-bit machine, so that the row of each token
// is found by a shift (bench/README.md).
struct OptionRow {
  std::string_view name;
  OptionKind kind;
  Width width = Width::kByte;
  std::size_t offset = 0;
  std::size_t count = 1;
  std::int32_t reset = 0;
  // The splitter writes no token for an element while its written value is `left_out`;
  // none for an option written always.
  std::int32_t left_out = 0;
  bool has_left_out = true;
  bool low_nibble = false;   // written as its low four bits (the colours)
  std::size_t capacity = 0;  // a text's characters

  constexpr bool is_number() const { return kind != OptionKind::kHot && kind != OptionKind::kMis; }
  // The bytes the row's field takes in the record.
  constexpr std::size_t size() const {
    return is_number() ? count * static_cast<std::size_t>(width) : 1 + capacity;
  }
};

// clang-format off
inline constexpr OptionRow kOptions[] = {
    {.name = "SEC", .kind = OptionKind::kScalar, .width = Width::kWord, .offset = offset::SEC},
    {.name = "MSC", .kind = OptionKind::kScalar, .width = Width::kWord, .offset = offset::MSC},
    {.name = "NF", .kind = OptionKind::kDigitIndexed, .offset = offset::NF, .count = 4},
    {.name = "FL", .kind = OptionKind::kDigitIndexed, .offset = offset::FL, .count = 4},
    {.name = "TLF", .kind = OptionKind::kScalar, .width = Width::kWord, .offset = offset::TLF},
    {.name = "TUS", .kind = OptionKind::kScalar, .width = Width::kWord, .offset = offset::TUS},
    {.name = "AGE", .kind = OptionKind::kScalar, .offset = offset::AGE},
    {.name = "TER", .kind = OptionKind::kScalar, .offset = offset::TER},
    {.name = "SPE", .kind = OptionKind::kScalar, .width = Width::kLong, .offset = offset::SPE},
    {.name = "MSP", .kind = OptionKind::kScalar, .width = Width::kLong, .offset = offset::MSP},
    {.name = "CRE", .kind = OptionKind::kScalar, .width = Width::kLong, .offset = offset::CRE},
    {.name = "COS", .kind = OptionKind::kScalar, .width = Width::kLong, .offset = offset::COS},
    {.name = "MNC", .kind = OptionKind::kScalar, .width = Width::kLong, .offset = offset::MNC},
    {.name = "N", .kind = OptionKind::kNumberIndexed, .offset = offset::N, .count = 32,
     .reset = kDefaultIndexValue, .left_out = kDefaultIndexValue},
    {.name = "G", .kind = OptionKind::kNumberIndexed, .offset = offset::G, .count = 32,
     .reset = kDefaultIndexValue, .left_out = kDefaultIndexValue},
    {.name = "ST", .kind = OptionKind::kDigitIndexed, .width = Width::kWord, .offset = offset::ST,
     .count = 7},
    {.name = "ET", .kind = OptionKind::kDigitIndexed, .width = Width::kWord, .offset = offset::ET,
     .count = 7, .reset = kDefaultEndTime, .left_out = kDefaultEndTime},
    // FGC is written in every entry line: left out at 0, it would join as 7. A BGC whose low
    // bits are 0 is left out like BGC 0: '/BGC=0' would join to the same byte, but split
    // again it would vanish.
    {.name = "FGC", .kind = OptionKind::kScalar, .offset = offset::FGC,
     .reset = kDefaultForeground, .has_left_out = false, .low_nibble = true},
    {.name = "BGC", .kind = OptionKind::kScalar, .offset = offset::BGC, .low_nibble = true},
    {.name = "HOT", .kind = OptionKind::kHot, .offset = offset::HOT, .capacity = kHotCapacity},
    {.name = "MIS", .kind = OptionKind::kMis, .offset = offset::MIS, .capacity = kTextCapacity},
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
// whose name it starts: the first row a name matches is the one that reads it. Each row's
// bytes lie inside the record, clear of the function and the display text and of every other
// row's bytes; a text's length byte can count its capacity.
constexpr bool well_formed(std::span<const OptionRow> rows) {
  bool ok = rows.size() <= kMaxRows;
  std::size_t elements = 0;
  std::array<bool, kRecordSize> taken{};
  taken[offset::function] = true;
  for (std::size_t b = offset::text; b < offset::text + 1 + kTextCapacity; ++b) {
    taken[b] = true;
  }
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
    ok = ok && (row.is_number() ? row.capacity == 0 : row.capacity >= 1 && row.capacity <= 255);
    ok = ok && row.offset + row.size() <= kRecordSize;
    for (std::size_t b = row.offset; ok && b < row.offset + row.size(); ++b) {
      ok = !taken[b];
      taken[b] = true;
    }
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

// Stores the low bits of `value` that element i of a number row takes into the record
// `bytes`, little-endian; returns what was stored.
constexpr std::int32_t store_element(std::uint8_t* bytes, const OptionRow& row, std::size_t i,
                                     std::int32_t value) {
  std::uint8_t* const at = bytes + row.offset + i * static_cast<std::size_t>(row.width);
  switch (row.width) {
    case Width::kByte:
      *at = static_cast<std::uint8_t>(value);
      return *at;
    case Width::kWord:
      put_le16(at, static_cast<std::uint16_t>(value));
      return static_cast<std::uint16_t>(value);
    case Width::kLong:
      break;
  }
  put_le32(at, value);
  return value;
}
inline std::int32_t store_element(RecordBytes& record, const OptionRow& row, std::size_t i,
                                  std::int32_t value) {
  return store_element(record.data(), row, i, value);
}

// The reset record of a table's rows: every element of a number at its `reset` value, every
// other byte 0. Each entry the joiner makes starts as a copy of the programs' one.
constexpr RecordBytes make_reset_record(std::span<const OptionRow> rows) {
  RecordBytes bytes{};
  for (const OptionRow& row : rows) {
    for (std::size_t i = 0; row.is_number() && i < row.count; ++i) {
      store_element(bytes.data(), row, i, row.reset);
    }
  }
  return bytes;
}
inline constexpr RecordBytes kResetRecord = make_reset_record(kOptions);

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
