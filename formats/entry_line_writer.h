// The entry line writer: the canonical command-file line of one entry record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/menu_record.h"
#include "formats/option_table.h"
#include "formats/text_file.h"
#include "formats/written_elements.h"

namespace menu {

// A token's prefix (" /N12=") in eight bytes, for one copy: at most seven characters, and
// their count in the last byte, which the token's value overwrites.
struct WrittenPrefix {
  std::array<char, 7> chars{};
  std::uint8_t size = 0;
};
static_assert(sizeof(WrittenPrefix) == 8);

// What the writer needs of a table, built from it once: its elements in runs, in the
// table's order, and the token prefix of every element.
struct EntryLinePlan {
  WrittenPlan written;
  std::array<WrittenPrefix, kMaxElements> prefixes{};
};

constexpr EntryLinePlan make_entry_line_plan(const OptionTable& table) {
  EntryLinePlan plan{make_written_plan(table.rows)};
  for (std::size_t e = 0; e < kMaxElements; ++e) {
    const TokenPrefix& prefix = table.prefixes[e];
    for (std::size_t k = 0; k < prefix.size; ++k) {
      plan.prefixes[e].chars[k] = prefix.chars[k];
    }
    plan.prefixes[e].size = prefix.size;
  }
  return plan;
}

// Every prefix fits in seven characters, and a value of at least three characters follows
// it (a short number's four-byte copy included), so its count's byte is always overwritten.
constexpr bool prefixes_fit(const OptionTable& table) {
  bool fit = true;
  for (const TokenPrefix& prefix : table.prefixes) {
    fit = fit && prefix.size <= 7;
  }
  return fit;
}

// The function number, then a token for every field away from its default, in the option
// table's order, then the line end. The joiner reads the line back into the same record.
// `record` is the record's bytes as the menu file holds them.
void write_entry_line(TextWriter& command, const std::uint8_t* record);
void write_entry_line(TextWriter& command, const MenuRecord& record);

// The same with the options of any table whose longest line fits kLongestEntryLine; the
// splitter's is kOptionTable.
void write_entry_line_with(const EntryLinePlan& plan, TextWriter& command,
                           const std::uint8_t* record);

// The most characters an entry line is made in, and the longest line of a table: the
// function number and every token at its widest, and the eight bytes a short text's copy may
// run past its end.
inline constexpr std::size_t kLongestEntryLine = 2048;
constexpr std::size_t longest_line(const OptionTable& table) {
  std::size_t most = 3 + 8;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const OptionRow& row = table.rows[r];
    std::size_t widest = 0;
    switch (row.kind) {
      case OptionKind::kHot:
        widest = 4;  // "#255"
        break;
      case OptionKind::kMis:
        widest = kTextCapacity;
        break;
      default:
        widest = row.width == Width::kByte ? 3 : row.width == Width::kWord ? 5 : 11;
    }
    for (std::size_t i = 0; i < row.count; ++i) {
      most += table.prefixes[table.first_prefix[r] + i].size + widest;
    }
  }
  return most;
}
static_assert(longest_line(kOptionTable) <= kLongestEntryLine);

// The same line made at `line`, which has room for kLongestEntryLine characters, without its
// line end; returns the line's end. For a program that shows the line rather than writes it.
char* compose_entry_line(char* line, const std::uint8_t* record);
static_assert(prefixes_fit(kOptionTable));

}  // namespace menu
