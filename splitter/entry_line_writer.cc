// Writing the option tokens of an entry record.
#include "splitter/entry_line_writer.h"

#include <cstdint>
#include <limits>

#include "formats/option_table.h"

namespace menu {
namespace {

// A hot key written as itself would not come back: control and high codes, '#' (the start of
// the "#" form) and a..z (the joiner upper-cases them) are written as "#" and the code.
bool hot_needs_code(std::uint8_t c) {
  return c < 32 || c == '#' || (c >= 'a' && c <= 'z') || c >= 127;
}

void write_value(TextWriter& command, std::int32_t value) {
  // '-2147483648' is out of the joiner's decimal range; the hexadecimal form is not.
  if (value == std::numeric_limits<std::int32_t>::min()) {
    command.write("$80000000");
  } else {
    command.write_number(value);
  }
}

void write_token(TextWriter& command, const Option& option, std::size_t i, std::int32_t value) {
  command.write(" /");
  command.write(option.name);
  if (option.kind != OptionKind::kScalar) {
    command.write_number(static_cast<std::int64_t>(i + 1));
  }
  command.put('=');
  write_value(command, value);
}

void write_hot(TextWriter& command, const MenuRecord& record) {
  if (record.HOT.empty()) {
    return;
  }
  const auto c = static_cast<std::uint8_t>(record.HOT[0]);
  if (hot_needs_code(c)) {
    command.write(" /HOT=#");
    command.write_number(c);
  } else {
    command.write(" /HOT=");
    command.put(static_cast<char>(c));
  }
}

void write_mis(TextWriter& command, const MenuRecord& record) {
  if (!record.MIS.empty()) {
    command.write(" /MIS=");
    command.write(record.MIS.view());
  }
}

}  // namespace

void write_entry_line(TextWriter& command, const MenuRecord& record) {
  command.begin_line();
  command.write_number(record.function);
  for (const Option& option : kOptions) {
    switch (option.kind) {
      case OptionKind::kHot:
        if (record.function != 0) {
          write_hot(command, record);
        }
        break;
      case OptionKind::kMis:
        if (record.function != 0) {
          write_mis(command, record);
        }
        break;
      default:
        for (std::size_t i = 0; i < option.count; ++i) {
          const std::int32_t raw = option.get(record, i);
          const std::int32_t value = option.low_nibble ? raw & 15 : raw;
          if (value != option.left_out) {
            write_token(command, option, i, value);
          }
        }
    }
  }
  command.end_line();
}

}  // namespace menu
