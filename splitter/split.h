// The split: the header line from the header record, then a display line and an entry line
// per entry record.
#pragma once

#include "formats/menu_file.h"
#include "formats/text_file.h"
#include "system/reporter.h"

namespace menu {

// `records` reads the menu file; what is not written as it stands is handed to `report`.
void split(MenuReader& records, TextWriter& display, TextWriter& command, Reporter& report);

}  // namespace menu
