// The joiner's header record and join loop.
#include "joiner/join.h"

#include <algorithm>
#include <optional>
#include <string>

#include "formats/little_endian.h"
#include "formats/menu_record.h"
#include "formats/number.h"
#include "formats/option_table.h"
#include "joiner/entry_line_reader.h"
#include "joiner/value_reader.h"
#include "system/fatal.h"

namespace menu {
namespace {

constexpr std::size_t kFunctionTokenLength = 32;  // only the first 32 characters count

// Where the pieces of a line read into `chars` stand: `first` is the place of its first
// character, taken before the read moved past the line's end.
struct LineRead {
  Place first;
  const char* chars;

  Place place_of(std::string_view piece) const {
    Place place = first;
    place.column += static_cast<std::uint64_t>(piece.data() - chars);
    return place;
  }
};

// One of the header line's numbers, kept as its low byte; `what` names it in diagnostics.
std::uint8_t header_value(const LineRead& line, std::string_view rest, std::string_view what,
                          Reporter& report) {
  const std::string_view text = value_text(rest);
  const auto value = read_value(text, report);
  if (!value && too_large(text)) {
    report.tell(line.place_of(text), Kind::kWarning, Message::kHeaderTooLarge,
                {what, printable(text)});
    return 0;
  }
  if (!value) {
    report.tell(line.place_of(text), Kind::kWarning, Message::kHeaderNotANumber,
                {what, printable(text)});
    return 0;
  }
  if (*value < 0 || *value > 255) {
    report.tell(line.place_of(text), Kind::kWarning, Message::kHeaderDoesNotFit,
                {what, std::to_string(*value), std::to_string(low8(*value))});
  }
  return low8(*value);
}

// The start of a CSI escape sequence ("ESC[1;3") left open at the end of `kept`, or an empty
// view when the text ends outside one.
std::string_view open_sequence(std::string_view kept) {
  const std::size_t escape = kept.rfind('\x1B');
  if (escape == std::string_view::npos) {
    return {};
  }
  const std::string_view sequence = kept.substr(escape);
  if (sequence.size() >= 2 && sequence[1] != '[') {
    return {};  // a two-character sequence, complete
  }
  for (std::size_t i = 2; i < sequence.size(); ++i) {
    const auto c = static_cast<unsigned char>(sequence[i]);
    if (c >= 0x40 && c <= 0x7E) {
      return {};  // its final character
    }
  }
  return sequence;
}

// A display or header text longer than a menu line holds: `first_dropped` is where its first
// character not kept stands.
void warn_of_cut_text(const Place& first_dropped, std::uint64_t length, std::string_view kept,
                      Reporter& report) {
  const std::string_view sequence = open_sequence(kept);
  if (sequence.empty()) {
    report.tell(first_dropped, Kind::kWarning, Message::kTextCut,
                {std::to_string(length), kept_end(kept)});
  } else {
    report.tell(first_dropped, Kind::kWarning, Message::kTextCutInSequence,
                {std::to_string(length), kept_end(kept), printable(sequence)});
  }
}

// A word of the header line that reads as an option token ('/SEC=10'): the entries were
// probably written from line 1, with no header line.
void check_header_for_options(const LineRead& line, std::string_view header, Reporter& report) {
  std::string_view rest = header;
  while (drop_front_token(rest)) {
    const std::string_view word = rest.substr(0, rest.find(' '));
    if (word.size() >= 3 && word[0] == '/' && word.find('=') != std::string_view::npos &&
        ((word[1] >= 'A' && word[1] <= 'Z') || (word[1] >= 'a' && word[1] <= 'z'))) {
      report.tell(line.place_of(word), Kind::kWarning, Message::kHeaderLooksLikeEntry,
                  {printable(word)});
      return;
    }
  }
}

// Line 1: foreground (also the header's function), background, then the menu's text.
RecordBytes header_record(TextReader& command, Reporter& report) {
  RecordBytes record = kResetRecord;
  char chars[kCommandLineCapacity];
  const LineRead line{command.place_at(command.position()), chars};
  std::string_view rest(chars, command.read_line(chars, sizeof chars));
  const std::string_view header = rest;
  record[offset::function] = record[offset::FGC] =
      header_value(line, rest, "foreground colour", report);
  if (!drop_front_token(rest)) {
    rest = "0";
  }
  record[offset::BGC] = header_value(line, rest, "background colour", report);
  if (!drop_front_token(rest)) {
    rest = {};
  }
  store_text(record.data() + offset::text, kTextCapacity, rest);
  if (rest.size() > kTextCapacity) {
    warn_of_cut_text(line.place_of(rest.substr(kTextCapacity)), rest.size(),
                     rest.substr(0, kTextCapacity), report);
  }
  check_header_for_options(line, header, report);
  return record;
}

// How many characters past an entry line's capacity are read to name the first option lost.
constexpr std::size_t kLostShown = 48;

// An entry line longer than its capacity: `options` holds the capacity and up to kLostShown
// characters after it; `length` is the whole line's. The first option lost is the token cut at
// the capacity, or else the first one after it.
void warn_of_lost_options(std::string_view options, std::uint64_t length, Reporter& report) {
  std::size_t start = kCommandLineCapacity;
  if (options[start] != ' ' && options[start - 1] != ' ') {
    start = options.rfind(' ', start) + 1;  // npos + 1 is 0: the line's one token
  }
  while (start < options.size() && options[start] == ' ') {
    ++start;
  }
  std::string_view lost = options.substr(start);
  lost = lost.substr(0, std::min(lost.find(' '), kLostShown));
  report.warn(start, Message::kLineCut, {std::to_string(length), printable(lost)});
}

struct Function {
  std::uint8_t value;
  std::uint64_t start;  // the position of its first character, in the current line
};

// Skips blanks, line ends and other control bytes, then reads the function number; nothing
// when the file ends first. A token that is not a number is fatal (106), reported at its
// first byte so that the line can be found.
std::optional<Function> read_function(TextReader& command, Reporter& report) {
  int c = command.peek();
  while (c >= 0 && c <= ' ') {
    command.get();
    c = command.peek();
  }
  if (c < 0) {
    return std::nullopt;
  }
  const std::uint64_t offset = command.offset();  // the fatal error's location
  const std::uint64_t start = command.position();
  char token[kFunctionTokenLength];
  const std::size_t length = command.read_word(token, sizeof token);
  const auto value = parse_number({token, length});
  if (!value) {
    fatal_io_error(kBadFunction, offset,
                   diagnostic(command.place_at(start), Kind::kError, Message::kFunctionNotANumber,
                              {printable({token, length})}));
  }
  if (static_cast<std::uint32_t>(*value) > 255) {
    report.tell(command.place_at(start), Kind::kWarning, Message::kFunctionDoesNotFit,
                {std::to_string(*value), std::to_string(low8(*value))});
  }
  return Function{low8(*value), start};
}

// The next display line as the entry's text, into a reset record's empty text field; the
// line's number, or 0 when the file has ended (the text is then ';').
std::uint64_t read_display_line(TextReader& display, RecordBytes& record, Reporter& report) {
  std::uint8_t* const field = record.data() + offset::text;
  if (display.at_end()) {
    store_text(field, kTextCapacity, ";");
    return 0;
  }
  const std::uint64_t line = display.line();
  field[0] = static_cast<std::uint8_t>(
      display.read_line(reinterpret_cast<char*>(field + 1), kTextCapacity));
  if (display.last_line_length() > kTextCapacity) {
    Place cut;
    cut.path = display.path();
    cut.line = line;
    cut.column = kTextCapacity + 1;
    warn_of_cut_text(cut, display.last_line_length(), text_at(field, kTextCapacity), report);
  }
  return line;
}

// The display lines past the last entry, once the command file has ended: each read as an
// entry's text would be (one longer than a menu line holds is warned of in the same words) and
// dropped, with no record made for it. Counts them into `dropped`, `first` and `last`.
void drop_display_lines(TextReader& display, std::uint64_t& dropped, std::uint64_t& first,
                        std::uint64_t& last, Reporter& report) {
  char text[kTextCapacity];
  while (!display.at_end()) {
    const std::uint64_t line = display.line();
    const std::size_t kept = display.read_line(text, sizeof text);
    if (display.last_line_length() > kTextCapacity) {
      Place cut;
      cut.path = display.path();
      cut.line = line;
      cut.column = kTextCapacity + 1;
      warn_of_cut_text(cut, display.last_line_length(), {text, kept}, report);
    }
    first = dropped++ == 0 ? line : first;
    last = line;
  }
}

// The rest of the entry line, after its function number, read into `options` (kOptionsRoom
// characters): at most its capacity, the rest warned of. `report.line` is where it starts.
constexpr std::size_t kOptionsRoom = kCommandLineCapacity + kLostShown;
std::string_view read_options(TextReader& command, char* options, Reporter& report) {
  const std::size_t length = command.at_eol() ? 0 : command.read_line(options, kOptionsRoom);
  if (length > kCommandLineCapacity) {
    warn_of_lost_options({options, length}, command.last_line_length(), report);
  }
  return {options, std::min(length, kCommandLineCapacity)};
}

}  // namespace

void join(TextReader& display, TextReader& command, MenuWriter& records, Reporter& report) {
  // Where the option text of the entry line being read starts; the same path throughout.
  report.line = command.place_at(0);
  if (!command.at_end()) {
    records.append(header_record(command, report));
  } else {
    report.tell(command.place_at(command.position()), Kind::kWarning, Message::kEmptyCommandFile);
  }
  // Display lines and entries that find no partner, for the notes after the loop.
  std::uint64_t display_lines = 0, entries = 0;
  std::uint64_t dropped = 0, first_dropped = 0, last_dropped = 0;
  std::optional<Place> first_without_text;
  char options[kOptionsRoom];
  do {
    RecordBytes record = kResetRecord;
    const std::uint64_t display_line = read_display_line(display, record, report);
    display_lines += display_line != 0 ? 1 : 0;
    // No function number: the command file has ended. The pass writes nothing, and its
    // display line and every one after it are dropped.
    const auto function = command.at_end() ? std::nullopt : read_function(command, report);
    if (!function) {
      if (display_line != 0) {
        first_dropped = dropped++ == 0 ? display_line : first_dropped;
        last_dropped = display_line;
      }
      drop_display_lines(display, dropped, first_dropped, last_dropped, report);
      break;
    }
    record[offset::function] = function->value;
    ++entries;
    if (display_line == 0 && !first_without_text) {
      first_without_text = command.place_at(function->start);
    }
    report.line.line = command.line();
    report.line.column = command.column_of(command.position());
    read_entry_line(read_options(command, options, report), record, report);
    records.append(record);
  } while (!(display.at_end() && command.at_end()));
  if (dropped != 0) {
    Place place;
    place.path = display.path();
    place.line = first_dropped;
    place.column = 1;
    report.tell(place, Kind::kWarning, Message::kMoreDisplayLines,
                {std::to_string(first_dropped), std::to_string(last_dropped)});
  }
  if (first_without_text) {
    report.tell(*first_without_text, Kind::kWarning, Message::kFewerDisplayLines,
                {std::to_string(display_lines - dropped + 1), std::to_string(entries)});
  }
}

}  // namespace menu
