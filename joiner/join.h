// The join: the header record from the command file's first line, then one entry record per
// entry line, each with its display line.
#pragma once

#include "formats/menu_file.h"
#include "formats/text_file.h"
#include "system/reporter.h"

namespace menu {

// Command-file lines are read up to this many characters; the rest of a longer line is skipped.
inline constexpr std::size_t kCommandLineCapacity = 4096;

// Every warning is handed to `report`, whose line it sets to each line it reads.
void join(TextReader& display, TextReader& command, MenuWriter& records, Reporter& report);

}  // namespace menu
