// The entry line writer: the canonical command-file line of one entry record.
#pragma once

#include "formats/menu_record.h"
#include "formats/text_file.h"

namespace menu {

// The function number, then a token for every field away from its default, in the option
// table's order, then the line end. The joiner reads the line back into the same record.
void write_entry_line(TextWriter& command, const MenuRecord& record);

}  // namespace menu
