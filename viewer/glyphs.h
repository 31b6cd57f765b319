// The console font's glyphs, made from a Debian console font when the program is built.
#pragma once

#include <cstdint>

namespace menu::view {

// The 16 rows of the 8x16 glyph of a code page 437 byte, the leftmost pixel in the top bit.
const std::uint8_t* glyph_of(std::uint8_t byte);

}  // namespace menu::view
