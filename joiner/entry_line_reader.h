// The entry line reader: reads the option tokens of one command-file entry line into a record.
#pragma once

#include <string_view>

#include "formats/menu_record.h"
#include "formats/option_table.h"
#include "system/reporter.h"

namespace menu {

// `options` is the entry line after its function number, read into the record's bytes, whose
// function is already set.
// Tokens the reader cannot use are reported as warnings and skipped; nothing here stops. Each
// warning, and each value stored otherwise than written, is handed to `report` with its
// token's column: `report.line` is where the first character of `options` stands. The reader
// keeps nothing between calls.
void read_entry_line_with(const OptionTable& table, std::string_view options, RecordBytes& record,
                          Reporter& report);

// The same, every token read by the general rules: the reference that the one pass over the
// usual tokens ('/SEC=10', '/N5=3', '/HOT=A', '/MIS=text') in read_entry_line_with() is checked
// against (tests/entry_line_reader_test.cc, fuzz/entry_line_pass_fuzz.cc).
void read_entry_line_by_rules_with(const OptionTable& table, std::string_view options,
                                   RecordBytes& record, Reporter& report);

// The same with the joiner's table.
inline void read_entry_line(std::string_view options, RecordBytes& record, Reporter& report) {
  read_entry_line_with(kOptionTable, options, record, report);
}

}  // namespace menu
