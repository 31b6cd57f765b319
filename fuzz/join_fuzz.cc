// Fuzz target: the whole joiner loop on an arbitrary display file and command file, in memory.
//
// Input: byte 0 holds flags, bytes 1..2 the display file's length d (little-endian, cut to
// what is there), bytes 3..5 a write limit; then d bytes of display file and the rest as the
// command file.
//
// Properties:
// - the join ends, with no fatal error or with 106 only; after 106 the fatal location is the
//   first byte of a token that starts after a byte of code 0..32 (Ctrl-Z excluded) and whose
//   first 32 characters are not a number; when the joiner decodes a file (a byte order mark
//   for UTF-8 or UTF-16, or UTF-8 found from its first byte above 127), the stop may also be
//   EILSEQ (a bad sequence), and the locations are in its file's bytes, not checked here
//   (unicode_text_fuzz does);
// - the menu file holds whole records only, and each is one the joiner may write: lengths
//   within capacity, zero bytes past them and in `reserved`, HOT at most one character, HOT and
//   MIS empty when `function` is 0; the header keeps every field at its default except
//   `function` = `FGC`, `BGC` and `text`;
// - round trip: when the join ends normally, splitting its menu (in UTF-8 with the mark where
//   its code page 437 bytes would read back otherwise) and joining the result gives
//   the same bytes, except FGC and BGC of entry records, which come back as their low four
//   bits, and prints no warning but the bare LF warning of a text file whose lines hold an LF
//   (a split writes the bytes of a text as they are); splitting that menu again gives the same
//   text files;
// - a full device (flag bit 0: the menu stream takes only `limit` bytes, fewer than the join
//   writes): the stop is fatal error 101 at the start of the record that did not fit, and the
//   menu stream holds exactly the bytes before the limit, which are those of the unlimited
//   join; also when the device fills only with the records still held at a 106: the first
//   failure is the one reported;
// - every warning on standard output ("WARNING : ...") is followed at once by its warning on
//   standard error, whose place (line and column) lies inside the file it names; the warnings
//   counted are those said on standard error.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/little_endian.h"
#include "formats/menu_record.h"
#include "formats/number.h"
#include "fuzz/fuzz_io.h"
#include "tests/record_fields.h"

namespace {

using menu::kRecordSize;
using menu::MenuRecord;
using menu_fuzz::record_at;

void check_records(std::string_view menu_bytes) {
  FUZZ_CHECK(menu_bytes.size() % kRecordSize == 0);
  for (std::size_t k = 0; k < menu_bytes.size() / kRecordSize; ++k) {
    const MenuRecord record = record_at(menu_bytes, k);
    std::uint8_t again[kRecordSize];
    menu::encode(record, again);
    FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(again), kRecordSize) ==
               menu_bytes.substr(k * kRecordSize, kRecordSize));
    FUZZ_CHECK(record.HOT.size() <= 1);
    if (record.function == 0) {
      FUZZ_CHECK(record.HOT.empty() && record.MIS.empty());
    }
    if (k == 0) {
      MenuRecord header;
      header.function = header.FGC = record.FGC;
      header.BGC = record.BGC;
      header.text = record.text;
      FUZZ_CHECK(record == header);
    }
  }
}

void check_bad_function(std::string_view command, std::uint64_t offset) {
  FUZZ_CHECK(offset > 0 && offset < command.size());
  const auto at = static_cast<std::size_t>(offset);
  const auto before = static_cast<unsigned char>(command[at - 1]);
  FUZZ_CHECK(before <= ' ' && before != 0x1A);
  std::size_t end = at;
  while (end < command.size() && static_cast<unsigned char>(command[end]) > ' ') {
    ++end;
  }
  FUZZ_CHECK(end > at);
  FUZZ_CHECK(!menu::parse_number(command.substr(at, std::min<std::size_t>(end - at, 32))));
}

// The greatest line and column a place in `file` can have. A line ends at a CR or an LF, so a
// file has at most one line more than those bytes; a line holds no CR, or no LF in a file
// whose lines end in LF, and a place may stand just past its last character. A decoded file's
// characters take a byte or more each, but a UTF-16 line end need not be a byte of its own.
struct Bounds {
  std::uint64_t lines;
  std::uint64_t columns;
};
Bounds bounds_of(std::string_view file) {
  Bounds bounds{1, 1};
  std::uint64_t without_cr = 0, without_lf = 0;
  for (const char c : file) {
    bounds.lines += (c == '\r' || c == '\n') ? 1 : 0;
    without_cr = c == '\r' ? 0 : without_cr + 1;
    without_lf = c == '\n' ? 0 : without_lf + 1;
    bounds.columns = std::max(bounds.columns, std::max(without_cr, without_lf) + 1);
  }
  if (menu_fuzz::decoded_by_default(file)) {
    bounds.columns = file.size() + 1;
  }
  return bounds;
}

// Whether a diagnostic line "main.cmd:LINE:COLUMN: warning: ..." is a warning at a place inside
// the file it names.
bool warning_inside(std::string_view line, const Bounds& display, const Bounds& command) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    return false;
  }
  const std::string_view path = line.substr(0, colon);
  if (path != "main.dis" && path != "main.cmd") {
    return false;
  }
  std::uint64_t place[2] = {0, 0};
  std::size_t at = colon + 1;
  for (std::uint64_t& number : place) {
    const std::size_t end = line.find(':', at);
    const auto parsed = menu::parse_number(line.substr(at, end - at));
    if (end == std::string_view::npos || !parsed || *parsed < 1) {
      return false;
    }
    number = static_cast<std::uint64_t>(*parsed);
    at = end + 1;
  }
  const Bounds& bounds = path == "main.dis" ? display : command;
  return line.substr(at).starts_with(" warning: ") && place[0] <= bounds.lines &&
         place[1] <= bounds.columns;
}

// Each standard-output warning followed by its standard-error line, inside the input; every
// standard-error line counted as a warning is one.
void check_warnings(const menu::KeptLines& kept, std::string_view display,
                    std::string_view command) {
  if (kept.lines.empty()) {
    return;
  }
  const Bounds display_bounds = bounds_of(display), command_bounds = bounds_of(command);
  std::uint64_t warnings = 0;
  for (std::size_t i = 0; i < kept.lines.size(); ++i) {
    const menu::KeptLines::Line& line = kept.lines[i];
    if (line.stream == menu::Stream::kOut) {
      FUZZ_CHECK(line.text.starts_with("WARNING : "));
      FUZZ_CHECK(i + 1 < kept.lines.size() && kept.lines[i + 1].stream == menu::Stream::kErr);
      FUZZ_CHECK(warning_inside(kept.lines[i + 1].text, display_bounds, command_bounds));
    } else {
      warnings += line.text.find(": warning: ") != std::string::npos ? 1 : 0;
    }
  }
  FUZZ_CHECK(warnings == kept.warnings);
}

// The menu as it comes back from a split and a join: entry colours in their low four bits.
std::string with_entry_colours_masked(std::string menu_bytes) {
  for (std::size_t at = kRecordSize; at < menu_bytes.size(); at += kRecordSize) {
    menu_bytes[at + menu::offset::FGC] &= 15;
    menu_bytes[at + menu::offset::BGC] &= 15;
  }
  return menu_bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  menu_fuzz::start_harness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) {
    return 0;
  }
  const bool limited = (data[0] & 1) != 0;
  const std::size_t limit_bytes = data[3] | std::size_t{data[4]} << 8 | std::size_t{data[5]} << 16;
  const std::string_view input(reinterpret_cast<const char*>(data + 6), size - 6);
  const std::string_view display = input.substr(0, menu::get_le16(data + 1));
  const std::string_view command = input.substr(display.size());

  menu_fuzz::take_console();
  const menu_fuzz::Joined joined = menu_fuzz::join_in_memory(display, command);
  check_records(joined.menu);
  check_warnings(joined.lines, display, command);
  const bool unicode =
      menu_fuzz::decoded_by_default(display) || menu_fuzz::decoded_by_default(command);
  if (joined.fatal && unicode) {
    FUZZ_CHECK(joined.fatal->number == menu::kBadFunction || joined.fatal->number == EILSEQ);
  } else if (joined.fatal) {
    FUZZ_CHECK(joined.fatal->number == menu::kBadFunction);
    check_bad_function(command, joined.fatal->offset);
  } else {
    const menu_fuzz::Split split = menu_fuzz::split_in_memory(joined.menu);
    FUZZ_CHECK(!split.fatal);
    const menu_fuzz::Joined rejoined = menu_fuzz::join_in_memory(split.display, split.command);
    FUZZ_CHECK(!rejoined.fatal);
    FUZZ_CHECK(menu_fuzz::only_bare_lf_warnings(rejoined.printed, split.display, split.command));
    FUZZ_CHECK(rejoined.menu == with_entry_colours_masked(joined.menu));
    const menu_fuzz::Split resplit = menu_fuzz::split_in_memory(rejoined.menu);
    FUZZ_CHECK(!resplit.fatal);
    FUZZ_CHECK(resplit.display == split.display && resplit.command == split.command);
  }

  if (limited && !joined.menu.empty()) {
    const std::size_t limit = limit_bytes % joined.menu.size();
    const menu_fuzz::Joined full = menu_fuzz::join_in_memory(display, command, limit);
    FUZZ_CHECK(full.menu == joined.menu.substr(0, limit));
    FUZZ_CHECK(full.fatal);
    FUZZ_CHECK(full.fatal->number == menu::kShortWrite);
    FUZZ_CHECK(full.fatal->offset == limit / kRecordSize * kRecordSize);
  }
  return 0;
}
