// The entry line writer: the canonical command-file line of one entry record.
#pragma once

#include <cstddef>

#include "formats/menu_record.h"
#include "formats/option_table.h"
#include "formats/text_file.h"

namespace menu {

// The function number, then a token for every field away from its default, in the option
// table's order, then the line end. The joiner reads the line back into the same record.
void write_entry_line(TextWriter& command, const MenuRecord& record);

// The same with the options of any table whose longest line fits kLongestEntryLine; the
// splitter's is kOptionTable.
void write_entry_line_with(const OptionTable& table, TextWriter& command,
                           const MenuRecord& record);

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

}  // namespace menu
