// The splitter's header line and entry loop.
#include "splitter/split.h"

#include "splitter/entry_line_writer.h"

namespace menu {

void split(MenuReader& menu, TextWriter& display, TextWriter& command) {
  if (!menu.at_end()) {
    // Only the header's colours and text are kept; its other fields go nowhere.
    const MenuRecord header = menu.read();
    command.begin_line();
    command.write_number(header.FGC);
    command.put(' ');
    command.write_number(header.BGC);
    command.put(' ');
    command.write(header.text.view());
    command.end_line();
  }
  while (!menu.at_end()) {
    const MenuRecord record = menu.read();  // a short record is fatal (100)
    display.write_line(record.text.view());
    write_entry_line(command, record);
  }
}

}  // namespace menu
