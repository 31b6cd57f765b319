// The entry line writer: the canonical command-file line of one entry record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/menu_record.h"
#include "formats/option_table.h"
#include "formats/text_file.h"
#include "formats/written_elements.h"

namespace menu {

// A token's prefix as the splitter writes it (" /SEC=", " /N12=") in eight bytes, for one
// copy: at most seven characters, and their count in the last byte, which lands past them where
// the token's value, or what follows the token, overwrites it.
struct WrittenPrefix {
  std::array<char, 7> chars{};
  std::uint8_t size = 0;
};
static_assert(sizeof(WrittenPrefix) == 8);

// What the writer needs of a table, built from it once: its elements in runs, in the
// table's order, and the token prefix of every element, row by row.
struct EntryLinePlan {
  WrittenPlan written;
  std::array<WrittenPrefix, kMaxElements> prefixes{};
  // Every token but MIS's is made of ASCII (a hot key that would not be is written as its
  // code): when MIS is the last run, only its text, at the line's end, may hold a byte above
  // 127 or a Ctrl-Z. Its field's offset then, else 0.
  std::uint16_t last_mis = 0;
};

// The length of the prefix of element i of `row`: " /", the name, an index of one or two digits
// for an indexed row, "=".
constexpr std::size_t prefix_size(const OptionRow& row, std::size_t i) {
  const bool indexed =
      row.kind == OptionKind::kDigitIndexed || row.kind == OptionKind::kNumberIndexed;
  return 2 + row.name.size() + (indexed ? (i + 1 >= 10 ? 2 : 1) : 0) + 1;
}

// Every prefix fits in seven characters.
constexpr bool prefixes_fit(std::span<const OptionRow> rows) {
  bool fit = true;
  for (const OptionRow& row : rows) {
    for (std::size_t i = 0; i < row.count; ++i) {
      fit = fit && prefix_size(row, i) <= 7;
    }
  }
  return fit;
}
static_assert(prefixes_fit(kOptions));

constexpr EntryLinePlan make_entry_line_plan(const OptionTable& table) {
  EntryLinePlan plan{make_written_plan(table.rows)};
  const std::size_t runs = plan.written.run_count;
  if (runs > 0 && plan.written.runs[runs - 1].form == RunForm::kMis) {
    plan.last_mis = plan.written.runs[runs - 1].at;
  }
  std::size_t element = 0;
  for (const OptionRow& row : table.rows) {
    for (std::size_t i = 0; i < row.count; ++i) {
      WrittenPrefix& p = plan.prefixes[element++];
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
  }
  return plan;
}

// The function number, then a token for every field away from its default, in the option
// table's order, then the line end. The joiner reads the line back into the same record.
// `record` is the record's bytes as the menu file holds them.
void write_entry_line(TextWriter& command, const std::uint8_t* record);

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
  for (const OptionRow& row : table.rows) {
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
      most += prefix_size(row, i) + widest;
    }
  }
  return most;
}
static_assert(longest_line(kOptionTable) <= kLongestEntryLine);

// The same line made at `line`, which has room for kLongestEntryLine characters, without its
// line end; returns the line's end. For a program that shows the line rather than writes it.
char* compose_entry_line(char* line, const std::uint8_t* record);

}  // namespace menu
