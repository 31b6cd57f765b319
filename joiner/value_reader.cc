// The value reader of the joiner.
#include "joiner/value_reader.h"

#include "formats/number.h"
#include "system/diagnostics.h"

namespace menu {

// The result is a view into `text`, not a copy, so join.cc can work out its column from its data
// pointer. '/SEC=10 /N5=3' gives '10'; a text that starts with a blank gives an empty view.
std::string_view value_text(std::string_view text) {
  std::string_view token = text.substr(0, text.find(' '));
  if (const std::size_t equals = token.find('='); equals != std::string_view::npos) {
    token.remove_prefix(equals + 1);
  }
  return token;
}

std::optional<std::int32_t> read_value(std::string_view value_text, Reporter& report) {
  const auto value = parse_number(value_text);
  if (!value) {
    report.say(Message::kNotANumber, value_text);
  }
  return value;
}

// Checks form only, so '12' passes too: the answer means "too large" only once read_value() has
// given nothing.
bool too_large(std::string_view value_text) {
  std::string_view digits = value_text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    digits.remove_prefix(1);
  }
  const bool hex = !digits.empty() && digits.front() == '$';
  if (hex) {
    digits.remove_prefix(1);
  }
  // A lone sign or '$' has no digits, so it isn't a number's form.
  if (digits.empty()) {
    return false;
  }
  for (const char c : digits) {
    const bool digit =
        (c >= '0' && c <= '9') || (hex && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')));
    if (!digit) {
      return false;
    }
  }
  return true;
}

std::string kept_end(std::string_view kept) {
  constexpr std::size_t kShown = 12;
  if (kept.size() <= kShown) {
    return printable(kept);
  }
  return "..." + printable(kept.substr(kept.size() - kShown));
}

bool drop_front_token(std::string_view& text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) {
    return false;
  }
  // Only one blank goes: '7  1' leaves ' 1', whose front token is empty.
  text.remove_prefix(blank + 1);
  return true;
}

}  // namespace menu
