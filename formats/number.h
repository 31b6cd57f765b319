// The number syntax of the text files: an optional sign, then decimal digits up to
// 2147483647 or "$" and up to 32 significant bits of hexadecimal, taken as signed 32 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace menu {

// The value of `text` when the whole of it is a number; nothing otherwise.
std::optional<std::int32_t> parse_number(std::string_view text);

}  // namespace menu
