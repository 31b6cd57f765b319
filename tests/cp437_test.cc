// The code page 437 table (the UTF-8 files and the Windows console use it), against the C library's
// converter: every one of the 256 bytes stands for the same character.
#include <iconv.h>

#include <cstdio>

#include "gtest/gtest.h"
#include "system/code_page_437.h"

namespace menu {
namespace {

TEST(Cp437, EveryByteIsTheCharacterTheCLibraryConvertsItTo) {
  const iconv_t to_utf16 = iconv_open("UTF-16LE", "IBM437");
  ASSERT_NE(to_utf16, reinterpret_cast<iconv_t>(-1)) << "no IBM437 converter";
  for (int byte = 0; byte < 256; ++byte) {
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* in_at = in;
    char* out_at = reinterpret_cast<char*>(out);
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    ASSERT_NE(iconv(to_utf16, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1))
        << byte;
    ASSERT_EQ(out_left, 2u) << "one UTF-16 unit for byte " << byte;
    EXPECT_EQ(code_page_437_character(static_cast<std::uint8_t>(byte)), out[0] | out[1] << 8)
        << "byte " << byte;
  }
  iconv_close(to_utf16);
}

}  // namespace
}  // namespace menu
