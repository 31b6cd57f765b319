// The value reader of the joiner.
#include "joiner/value_reader.h"

#include "formats/console.h"
#include "formats/number.h"

namespace menu {
namespace {

// Tokens are a few characters long: a plain loop finds a character in one sooner than a call
// would. The position of the first `c`, or the size of the text when there is none.
std::size_t position_of(std::string_view text, char c) {
  std::size_t i = 0;
  while (i < text.size() && text[i] != c) {
    ++i;
  }
  return i;
}

}  // namespace

std::int32_t read_value(std::string_view text) {
  std::string_view token = text.substr(0, position_of(text, ' '));
  if (const std::size_t equals = position_of(token, '='); equals != token.size()) {
    token.remove_prefix(equals + 1);
  }
  return value_of(token);
}

std::int32_t value_of(std::string_view value_text) {
  if (const auto value = parse_number(value_text)) {
    return *value;
  }
  say("WARNING : ", value_text, " is not a number. Value 0 used.");
  return 0;
}

bool drop_front_token(std::string_view& text) {
  const std::size_t blank = position_of(text, ' ');
  if (blank == text.size()) {
    return false;
  }
  text.remove_prefix(blank + 1);
  return true;
}

}  // namespace menu
