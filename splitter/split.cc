// The splitter's header line and entry loop, written from each record's bytes as the menu file
// holds them.
#include "splitter/split.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "formats/entry_line_writer.h"
#include "formats/menu_record.h"
#include "system/diagnostics.h"

namespace menu {
namespace {

// A text field: its length byte, then its characters. A length byte above the capacity is
// taken as the capacity: nothing is read from beyond the field.
std::string_view text_of(const std::uint8_t* field) {
  return {reinterpret_cast<const char*>(field + 1), std::min<std::size_t>(field[0], kTextCapacity)};
}

// A colour above 15 is written as its low four bits: what the joiner then stores.
void warn_of_high_colours(const MenuReader& records, std::uint64_t number,
                          const std::uint8_t* record, Reporter& report) {
  constexpr struct {
    std::string_view name;
    std::size_t at;
  } kColours[] = {{"FGC", offset::FGC}, {"BGC", offset::BGC}};
  for (const auto& colour : kColours) {
    const std::uint8_t value = record[colour.at];
    if (value > 15) {
      Place place;
      place.path = records.path();
      place.record = number;
      const std::string low = std::to_string(value & 15);
      report.tell(place, Kind::kWarning, Message::kColourWritten,
                  {colour.name, std::to_string(value), low, low});
    }
  }
}

}  // namespace

void split(MenuReader& records, TextWriter& display, TextWriter& command, Reporter& report) {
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
  std::uint64_t number = 1;  // the header's
  while (!records.at_end()) {
    const std::uint8_t* record = records.next(straddling);  // a short one is fatal (100)
    ++number;
    if ((record[offset::FGC] | record[offset::BGC]) > 15) {
      warn_of_high_colours(records, number, record, report);
    }
    // All the text's characters are copied at once; the line ends after its length.
    const std::string_view text = text_of(record + offset::text);
    display.write_record_text<kTextCapacity>(text.data(), text.size());
    write_entry_line(command, record);
  }
}

}  // namespace menu
