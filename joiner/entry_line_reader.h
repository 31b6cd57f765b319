// The entry line reader: reads the option tokens of one command-file entry line into a record.
#pragma once

#include <string_view>

#include "formats/menu_record.h"

namespace menu {

// `options` is the entry line after its function number; `record.function` is already set.
// Tokens the reader cannot use are reported as warnings and skipped; nothing here stops.
void read_entry_line(std::string_view options, MenuRecord& record);

}  // namespace menu
