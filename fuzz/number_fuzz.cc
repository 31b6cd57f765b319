// Fuzz target: the number syntax and the value reader on arbitrary bytes.
//
// Properties, for any text t:
// - parse_number(t) agrees with a second, independent reading of the syntax
//   (fuzz/reference_number.h).
// - whatever it accepts, the entry line writer re-formats (as a long field) to a token whose
//   value text is accepted again with the same value; so do the decimal and "$" forms.
// - read_value(value_text(t)) is the value of t's value text (the front token after its first
//   "="), or 0 with the not-a-number warning (and no other output) when that is not a number;
//   drop_front_token removes exactly up to the first blank.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/entry_line_writer.h"
#include "formats/menu_record.h"
#include "formats/number.h"
#include "fuzz/fuzz_io.h"
#include "fuzz/reference_number.h"
#include "joiner/value_reader.h"
#include "tests/record_fields.h"

namespace {

// The value text of the "/SPE=" token the entry line writer writes for `value`.
std::string written_value(std::int32_t value) {
  menu::MenuRecord record;
  record.SPE = value;
  menu::RecordBytes bytes;
  menu::encode(record, bytes.data());
  std::string line;
  std::FILE* file = menu_fuzz::open_output(line);
  {
    const menu_fuzz::Reused<menu::TextWriter, 0> command(file);
    menu::write_entry_line(*command, bytes.data());
    command->close();
  }
  const std::size_t at = line.find(" /SPE=");
  FUZZ_CHECK(at != std::string::npos);
  const std::size_t from = at + 6;
  return line.substr(from, line.find_first_of(" \r", from) - from);
}

std::string hex_form(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "$%X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  menu_fuzz::start_harness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::optional<std::int32_t> value = menu::parse_number(text);
  FUZZ_CHECK(value == menu_fuzz::reference_number(text));
  if (value) {
    if (*value != 0) {  // 0 is the field's default: no token is written for it
      FUZZ_CHECK(menu::parse_number(written_value(*value)) == value);
    }
    FUZZ_CHECK(menu::parse_number(hex_form(*value)) == value);
    if (*value != INT32_MIN) {
      FUZZ_CHECK(menu::parse_number(std::to_string(*value)) == value);
    }
  }

  std::string_view token = text.substr(0, text.find(' '));
  if (const std::size_t equals = token.find('='); equals != std::string_view::npos) {
    token.remove_prefix(equals + 1);
  }
  menu::KeptLines kept;
  FUZZ_CHECK(menu::read_value(menu::value_text(text), kept).value_or(0) ==
             menu::parse_number(token).value_or(0));
  const std::string warning = menu::parse_number(token) ? ""
                                                        : "WARNING : " + std::string(token) +
                                                              " is not a number. Value 0 used.\n";
  FUZZ_CHECK(kept.of(menu::Stream::kOut) == warning && kept.lines.size() <= 1);

  std::string_view rest = text;
  const bool had_blank = menu::drop_front_token(rest);
  FUZZ_CHECK(had_blank == (text.find(' ') != std::string_view::npos));
  FUZZ_CHECK(!had_blank || rest == text.substr(text.find(' ') + 1));
  return 0;
}
