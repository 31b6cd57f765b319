// The menu file's fatal error: a record the file holds only part of.
#include "formats/menu_file.h"

#include <string>

#include "system/diagnostics.h"

namespace menu {

void fatal_short_record(std::string_view path, std::uint64_t offset, std::uint64_t bytes_held) {
  Place place;
  place.path = path;
  place.record = offset / kRecordSize + 1;
  fatal_io_error(
      kShortRead, offset,
      diagnostic(place, Kind::kError, Message::kShortRecord, {std::to_string(bytes_held)}));
}

}  // namespace menu
