// Fuzz target: decode of an arbitrary 464-byte entry record, the splitter's lines for it, and
// the joiner reading them back.
//
// Input: up to 464 bytes laid over the bytes of a reset record (so a short input still makes
// a record). The menu file split is a header record of colours 7 and 0 and that entry record; the
// display and command files the split writes are joined again, in memory.
//
// Property: the join gives back the header and then the entry record E as the round-trip rule
// says, where E is the decoded record with these changes, and nothing else changes:
// - FGC and BGC come back as their low four bits;
// - the reserved bytes come back 0, and string bytes past a length are not compared (nor are
//   any, since strings compare by their kept text; a length byte above the capacity is read
//   as the capacity);
// - text comes back as its characters before its first CR or Ctrl-Z (the display file's line
//   ends there), or as ";" when it starts with a Ctrl-Z (the display file then has no line);
//   but when it holds a Ctrl-Z and, before it, an LF and no CR, the display file is LF-ended
//   and the text comes back as its characters before that LF;
// - when `function` is 0, HOT and MIS are neither written nor stored: they come back empty;
// - otherwise HOT comes back as its first character alone (empty stays empty), and MIS as its
//   characters before its first CR or Ctrl-Z (the command file's line ends there).
// Exactly those two records come back, without a fatal error or a warning (but the bare LF
// warning of a text file whose text or MIS holds an LF, which the split writes as it stands),
// except when a CR (before any Ctrl-Z) ends such a MIS early: the bytes after it form further
// command-file lines, which may add records or stop the join with error 106 after E has been
// written.
// The default split always reads back: a text file whose code page 437 bytes the joiner would
// read otherwise (a mark first, or UTF-8 found) is written in UTF-8 with the mark; any other
// is those bytes, which the joiner does not decode. Split with --cp437 and joined with
// --cp437, the same menu. And through UTF-8: split with --utf8, the files hold only UTF-8, no
// mark; joined again, with or without --utf8, they give the same menu bytes and console lines
// as the default split (a fatal error is the same error, its location in other bytes).
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "formats/menu_record.h"
#include "fuzz/fuzz_io.h"
#include "tests/record_fields.h"

namespace {

using menu::kRecordSize;
using menu::MenuRecord;

constexpr menu::TextMode kCp437 = menu::TextMode::kCodePage437;

template <std::size_t N>
std::string_view kept_text(const menu::BoundedString<N>& s) {
  const std::string_view v = s.view();
  return v.substr(0, v.find_first_of("\r\x1A"));
}

// True when `bytes` are UTF-8 sequences of one to three bytes, each lead byte followed by as
// many continuation bytes as it says.
bool utf8_only(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t n = lead < 0x80             ? 1
                          : (lead & 0xE0) == 0xC0 ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                                                  : 0;
    if (n == 0 || i + n > bytes.size()) {
      return false;
    }
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
        return false;
      }
    }
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  menu_fuzz::start_harness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t menu_bytes[2 * kRecordSize];
  MenuRecord header;
  header.function = header.FGC;  // as the joiner writes a header
  menu::encode(header, menu_bytes);
  menu::encode(MenuRecord{}, menu_bytes + kRecordSize);
  std::memcpy(menu_bytes + kRecordSize, data, std::min(size, kRecordSize));
  const MenuRecord entry = menu::decode(menu_bytes + kRecordSize);

  MenuRecord expected = entry;
  expected.FGC &= 15;
  expected.BGC &= 15;
  expected.reserved = {};
  expected.text.assign(kept_text(entry.text));
  const std::string_view text = entry.text.view();
  const std::string_view before_ctrl_z = text.substr(0, text.find('\x1A'));
  if (before_ctrl_z.size() < text.size() && before_ctrl_z.find('\r') == std::string_view::npos &&
      before_ctrl_z.find('\n') != std::string_view::npos) {
    expected.text.assign(text.substr(0, text.find('\n')));
  }
  if (!entry.text.empty() && entry.text[0] == '\x1A') {
    expected.text.assign(";");
  }
  bool mis_line_cut = false;
  if (entry.function == 0) {
    expected.HOT.clear();
    expected.MIS.clear();
  } else {
    expected.HOT.assign(entry.HOT.view().substr(0, 1));
    expected.MIS.assign(kept_text(entry.MIS));
    mis_line_cut = expected.MIS.size() < entry.MIS.size() && entry.MIS[expected.MIS.size()] == '\r';
  }

  const std::string_view menu_file(reinterpret_cast<const char*>(menu_bytes), sizeof menu_bytes);
  menu_fuzz::take_console();
  const menu_fuzz::Split split = menu_fuzz::split_in_memory(menu_file);
  FUZZ_CHECK(!split.fatal);
  // A join of the split's files (in whichever encoding) and what it printed, by the rule above;
  // the warnings are those of the code page 437 files, whose stored bytes every encoding gives.
  const auto check_join = [&](const menu_fuzz::Joined& joined, const std::string& printed) {
    FUZZ_CHECK(joined.menu.size() % kRecordSize == 0);
    FUZZ_CHECK(joined.menu.size() >= 2 * kRecordSize);
    FUZZ_CHECK(joined.menu.substr(0, kRecordSize) == menu_file.substr(0, kRecordSize));
    FUZZ_CHECK(menu_fuzz::record_at(joined.menu, 1) == expected);
    if (!mis_line_cut) {
      FUZZ_CHECK(!joined.fatal);
      FUZZ_CHECK(menu_fuzz::only_bare_lf_warnings(printed, split.display, split.command));
      FUZZ_CHECK(joined.menu.size() == 2 * kRecordSize);
    } else if (joined.fatal) {
      FUZZ_CHECK(joined.fatal->number == menu::kBadFunction);
    }
  };
  // Every split reads back: a text the joiner would read otherwise is written in UTF-8 with
  // the mark, and the files then hold only UTF-8 after it.
  for (const std::string& file : {split.display, split.command}) {
    if (file.substr(0, 3) == "\xEF\xBB\xBF") {
      FUZZ_CHECK(utf8_only(std::string_view(file).substr(3)));
    } else {
      FUZZ_CHECK(!menu_fuzz::decoded_by_default(file));
    }
  }
  const menu_fuzz::Joined joined = menu_fuzz::join_in_memory(split.display, split.command);
  const std::string& printed = joined.printed;
  check_join(joined, printed);
  // Another split's join gives the same menu and lines (a fatal error is the same error, its
  // location in other bytes).
  const auto same_join = [&joined, &printed](const menu_fuzz::Joined& other,
                                             const std::string& other_printed) {
    FUZZ_CHECK(other.menu == joined.menu);
    FUZZ_CHECK(other.fatal.has_value() == joined.fatal.has_value());
    if (joined.fatal) {
      FUZZ_CHECK(other.fatal->number == joined.fatal->number);
      FUZZ_CHECK(other_printed.substr(0, other_printed.rfind("Runtime error")) ==
                 printed.substr(0, printed.rfind("Runtime error")));
    } else {
      FUZZ_CHECK(other_printed == printed);
    }
  };
  // Split with --cp437 the bytes stand as they are, and join back with --cp437.
  const menu_fuzz::Split split437 = menu_fuzz::split_in_memory(menu_file, kCp437);
  FUZZ_CHECK(!split437.fatal);
  const menu_fuzz::Joined joined437 = menu_fuzz::join_in_memory(
      split437.display, split437.command, std::numeric_limits<std::size_t>::max(), kCp437);
  same_join(joined437, joined437.printed);

  const menu_fuzz::Split split8 = menu_fuzz::split_in_memory(menu_file, menu::TextMode::kUtf8);
  FUZZ_CHECK(!split8.fatal);
  for (const std::string& file : {split8.display, split8.command}) {
    FUZZ_CHECK(utf8_only(file));
  }
  for (const menu::TextMode mode : {menu::TextMode::kDecide, menu::TextMode::kUtf8}) {
    const menu_fuzz::Joined joined8 = menu_fuzz::join_in_memory(
        split8.display, split8.command, std::numeric_limits<std::size_t>::max(), mode);
    const std::string& printed8 = joined8.printed;
    check_join(joined8, printed8);
    same_join(joined8, printed8);
  }
  return 0;
}
