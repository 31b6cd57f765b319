// The entry line reader: reads the option tokens of one command-file entry line into a record.
#pragma once

#include <string_view>

#include "formats/menu_record.h"
#include "formats/option_table.h"
#include "system/diagnostics.h"

namespace menu {

// `options` is the entry line after its function number, read into the record's bytes, whose
// function is already set.
// Tokens the reader cannot use are reported as warnings and skipped; nothing here stops. Each
// warning, and each value stored otherwise than written, is said on standard error at its
// token's place: `origin` is where the first character of `options` stands.
void read_entry_line_with(const OptionTable& table, std::string_view options, RecordBytes& record,
                          const Place& origin = {});

// The same with the joiner's table.
inline void read_entry_line(std::string_view options, RecordBytes& record,
                            const Place& origin = {}) {
  read_entry_line_with(kOptionTable, options, record, origin);
}

}  // namespace menu
