// Fuzz target: the entry line reader's one pass over the usual tokens against the rules alone.
//
// Input: a byte whose low bit says whether the entry has a function, then the option text.
//
// Property: read_entry_line gives the record's bytes and the reported lines (each stream's, in
// their order) that read_entry_line_by_rules_with gives for the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/menu_record.h"
#include "fuzz/fuzz_io.h"
#include "joiner/entry_line_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string_view options(reinterpret_cast<const char*>(data) + 1, size - 1);
  menu::RecordBytes record = menu::kResetRecord;
  record[menu::offset::function] = data[0] & 1;
  menu::RecordBytes expected = record;
  menu::KeptLines kept, by_rules;
  menu::read_entry_line(options, record, kept);
  menu::read_entry_line_by_rules_with(menu::kOptionTable, options, expected, by_rules);
  FUZZ_CHECK(record == expected);
  FUZZ_CHECK(kept.lines.size() == by_rules.lines.size() && kept.warnings == by_rules.warnings);
  for (std::size_t i = 0; i < kept.lines.size(); ++i) {
    FUZZ_CHECK(kept.lines[i].stream == by_rules.lines[i].stream &&
               kept.lines[i].text == by_rules.lines[i].text);
  }
  return 0;
}
