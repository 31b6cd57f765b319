// The value reader: the number a value text is, with a warning when it is none.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "system/reporter.h"

namespace menu {

// The value text of `text`: its front token (up to its first blank) after the token's first
// "=", or the whole front token without one.
std::string_view value_text(std::string_view text);

// The number a value text is; for one that is not a number, `report` says
// "WARNING : <value text> is not a number. Value 0 used." and nothing is given, so that the
// caller can say on standard error what the value was for; 0 is then stored.
std::optional<std::int32_t> read_value(std::string_view value_text, Reporter& report);

// Whether a value text that is not a number has a number's form, an optional sign, then decimal
// digits or "$" and hexadecimal digits: a number too large for any field.
bool too_large(std::string_view value_text);

// The last characters of a text that was cut, quotable: where the kept part ends.
std::string kept_end(std::string_view kept);

// Removes everything up to and including the first blank; false when there is no blank.
bool drop_front_token(std::string_view& text);

}  // namespace menu
