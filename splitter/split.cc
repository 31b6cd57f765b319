// The splitter's header line and entry loop, written from each record's bytes as the menu file
// holds them.
#include "splitter/split.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "formats/entry_line_writer.h"
#include "formats/menu_record.h"

namespace menu {
namespace {

// A text field: its length byte, then its characters. A length byte above the capacity is
// taken as the capacity: nothing is read from beyond the field.
std::string_view text_of(const std::uint8_t* field) {
  return {reinterpret_cast<const char*>(field + 1), std::min<std::size_t>(field[0], kTextCapacity)};
}

}  // namespace

void split(MenuReader& records, TextWriter& display, TextWriter& command) {
  RecordBytes straddling;
  if (!records.at_end()) {
    // Only the header's colours and text are kept; its other fields go nowhere.
    const std::uint8_t* header = records.next(straddling);
    command.begin_line();
    command.write_number(header[offset::FGC]);
    command.put(' ');
    command.write_number(header[offset::BGC]);
    command.put(' ');
    command.write(text_of(header + offset::text));
    command.end_line();
  }
  while (!records.at_end()) {
    const std::uint8_t* record = records.next(straddling);  // a short one is fatal (100)
    // All the text's characters are copied at once; the line ends after its length.
    const std::string_view text = text_of(record + offset::text);
    display.compose_line<kTextCapacity>([&text](char* line) {
      std::memcpy(line, text.data(), kTextCapacity);
      return line + text.size();
    });
    write_entry_line(command, record);
  }
}

}  // namespace menu
