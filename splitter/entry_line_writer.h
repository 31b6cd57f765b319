// The entry line writer: the canonical command-file line of one entry record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/menu_record.h"
#include "formats/option_table.h"
#include "formats/text_file.h"
#include "splitter/written_elements.h"

namespace menu {

// How an element's value is written: a number taken unsigned (a byte, below 1000, or a word) or
// signed (a long), each read as four bytes of which `value_bits` are its own, or HOT's or MIS's
// text. An unsigned number in the record's last three bytes is read as its own bytes.
enum class ElementForm : std::uint8_t { kByte, kUnsigned, kSigned, kHot, kMis, kUnsignedAtEnd };

// One element of a table as the writer writes it: the start of its token (" /N12="), where it
// lies in the record's bytes and the bits of its value that are written (a colour's low four).
struct WrittenElement {
  std::array<char, 8> prefix{};
  std::uint32_t value_bits = 0;
  std::uint16_t at = 0;
  std::uint8_t prefix_size = 0;
  ElementForm form = ElementForm::kByte;
};

// A text element (HOT, MIS): its number, and where its field's length byte lies.
struct TextElement {
  std::uint16_t number = 0;
  std::uint16_t at = 0;
};

// What the writer needs of a table, built from it once: its elements in the table's order,
// which of the number elements a record's line holds, and the text elements, written with a
// function when not empty.
struct EntryLinePlan {
  std::array<WrittenElement, kMaxElements> elements{};
  std::size_t set_words = 0;  // the words of an ElementSet that hold the table's elements
  WrittenPlan written;
  std::array<TextElement, kMaxElements> texts{};
  std::size_t text_count = 0;
};

constexpr EntryLinePlan make_entry_line_plan(const OptionTable& table) {
  EntryLinePlan plan;
  plan.written = make_written_plan(table.rows);
  std::size_t e = 0;
  for (const OptionRow& row : table.rows) {
    const auto width = static_cast<std::size_t>(row.width);
    for (std::size_t i = 0; i < row.count; ++i, ++e) {
      WrittenElement& element = plan.elements[e];
      element.prefix = table.prefixes[e].chars;
      element.prefix_size = table.prefixes[e].size;
      element.at = static_cast<std::uint16_t>(row.record_offset + i * width);
      element.value_bits =
          row.low_nibble ? 15 : static_cast<std::uint32_t>(in_width(-1, row.width));
      switch (row.kind) {
        case OptionKind::kHot:
        case OptionKind::kMis:
          element.form = row.kind == OptionKind::kHot ? ElementForm::kHot : ElementForm::kMis;
          plan.texts[plan.text_count++] = {static_cast<std::uint16_t>(e), element.at};
          break;
        default:
          if (row.width == Width::kLong) {
            element.form = ElementForm::kSigned;
          } else if (std::size_t{element.at} + 4 > kRecordSize) {
            element.form = ElementForm::kUnsignedAtEnd;
          } else {
            element.form = row.width == Width::kByte ? ElementForm::kByte : ElementForm::kUnsigned;
          }
      }
    }
  }
  plan.set_words = (e + 63) / 64;
  return plan;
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

}  // namespace menu
