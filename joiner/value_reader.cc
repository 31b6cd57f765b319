// The value reader of the joiner.
#include "joiner/value_reader.h"

#include "formats/number.h"
#include "system/console.h"

namespace menu {

std::string_view value_text(std::string_view text) {
  std::string_view token = text.substr(0, text.find(' '));
  // The cut at the blank comes first, so an "=" in a later token does not count: "7 A=3" gives
  // "7".
  if (const std::size_t equals = token.find('='); equals != std::string_view::npos) {
    token.remove_prefix(equals + 1);
  }
  return token;
}

std::optional<std::int32_t> read_value(std::string_view value_text) {
  const auto value = parse_number(value_text);
  if (!value) {
    say_quoting(Message::kNotANumber, value_text);
  }
  return value;
}

bool drop_front_token(std::string_view& text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) {
    // `text` stays whole here, so header_record replaces it itself.
    return false;
  }
  // Only one blank goes: "7  1" leaves " 1", whose value text is empty.
  text.remove_prefix(blank + 1);
  return true;
}

}  // namespace menu
