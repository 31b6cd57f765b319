// The split: the header line from the header record, then a display line and an entry line
// per entry record.
#pragma once

#include "formats/text_file.h"
#include "system/byte_io.h"

namespace menu {

// `records` reads the menu file.
void split(ByteReader& records, TextWriter& display, TextWriter& command);

}  // namespace menu
