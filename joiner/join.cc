// The joiner's header record and join loop.
#include "joiner/join.h"

#include <optional>

#include "formats/little_endian.h"
#include "formats/number.h"
#include "joiner/entry_line_reader.h"
#include "joiner/value_reader.h"

namespace menu {
namespace {

constexpr std::size_t kFunctionTokenLength = 32;  // only the first 32 characters count

// Line 1: foreground (also the header's function), background, then the menu's text.
MenuRecord header_record(TextReader& command) {
  MenuRecord record;
  char line[kCommandLineCapacity];
  std::string_view rest(line, command.read_line(line, sizeof line));
  record.function = record.FGC = low8(read_value(value_text(rest)));
  if (!drop_front_token(rest)) {
    rest = "0";
  }
  record.BGC = low8(read_value(value_text(rest)));
  if (!drop_front_token(rest)) {
    rest = {};
  }
  record.text.assign(rest);
  return record;
}

// Skips blanks, line ends and other control bytes, then reads the function number; nothing
// when the file ends first. A token that is not a number is fatal (106), reported at its
// first byte so that the line can be found.
std::optional<std::uint8_t> read_function(TextReader& command) {
  int c = command.peek();
  while (c >= 0 && c <= ' ') {
    command.get();
    c = command.peek();
  }
  if (c < 0) {
    return std::nullopt;
  }
  const std::uint64_t start = command.offset();
  char token[kFunctionTokenLength];
  std::size_t length = 0;
  while (c > ' ') {
    if (length < kFunctionTokenLength) {
      token[length++] = static_cast<char>(c);
    }
    command.get();
    c = command.peek();
  }
  const auto value = parse_number({token, length});
  if (!value) {
    fatal_io_error(kBadFunction, start);
  }
  return low8(*value);
}

}  // namespace

void join(TextReader& display, TextReader& command, MenuWriter& menu) {
  if (!command.at_end()) {
    menu.append(header_record(command));
  }
  char options[kCommandLineCapacity];
  do {
    MenuRecord record;
    if (!display.at_end()) {
      display.read_line(record.text);
    } else {
      record.text.assign(";");
    }
    // A pass that finds no function number writes nothing, and its display line is dropped.
    if (command.at_end()) {
      continue;
    }
    const auto function = read_function(command);
    if (!function) {
      continue;
    }
    record.function = *function;
    const std::size_t length = command.at_eol() ? 0 : command.read_line(options, sizeof options);
    read_entry_line({options, length}, record);
    menu.append(record);
  } while (!(display.at_end() && command.at_end()));
}

}  // namespace menu
