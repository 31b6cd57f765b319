// The value reader: the number at the front of a text, with a warning when there is none.
#pragma once

#include <cstdint>
#include <string_view>

namespace menu {

// The front token is the text up to its first blank; the value text is the part of it after
// its first "=", or the whole token without one. A value text that is not a number prints
// "WARNING : <value text> is not a number. Value 0 used." and gives 0.
std::int32_t read_value(std::string_view text);

// The same for a value text already cut out of its token.
std::int32_t value_of(std::string_view value_text);

// Removes everything up to and including the first blank; false when there is no blank.
bool drop_front_token(std::string_view& text);

}  // namespace menu
