// The splitter's header line and entry loop.
#include "splitter/split.h"

#include "splitter/entry_line_writer.h"

namespace menu {

void split(MenuReader& records, TextWriter& display, TextWriter& command) {
  MenuRecord record;  // the record last read; each read overwrites all of it
  if (!records.at_end()) {
    // Only the header's colours and text are kept; its other fields go nowhere.
    records.read(record);
    command.begin_line();
    command.write_number(record.FGC);
    command.put(' ');
    command.write_number(record.BGC);
    command.put(' ');
    command.write(record.text.view());
    command.end_line();
  }
  while (!records.at_end()) {
    records.read(record);  // a short record is fatal (100)
    display.write_line(record.text);
    write_entry_line(command, record);
  }
}

}  // namespace menu
