// The scan for a byte above 127 or a Ctrl-Z in a line, sixteen or eight bytes at a time,
// against the byte-by-byte reference: every length to 70, with one byte of each kind at every
// place, so that every path (short lines, whole blocks, the last block over some already seen)
// meets it.
#include "formats/plain_ascii.h"

#include <string>

#include "gtest/gtest.h"

namespace menu {
namespace {

TEST(PlainAscii, ReferenceFindsHighBytesAndCtrlZ) {
  EXPECT_TRUE(plain_ascii_reference(""));
  EXPECT_TRUE(plain_ascii_reference("Main menu \x1b[1m\x19\x1b\x7f\r\n"));
  EXPECT_FALSE(plain_ascii_reference("a\x1a"));
  EXPECT_FALSE(plain_ascii_reference("a\x80"));
  EXPECT_FALSE(plain_ascii_reference("\xff"));
}

TEST(PlainAscii, AgreesWithTheReferenceAtEveryLengthAndPlace) {
  // Beside the two it looks for, their neighbours, which it must not take for them.
  const char kOdd[] = {'\x1a', '\x80', '\xff', '\x9a', '\x7f', '\x19', '\x1b', '\0'};
  for (std::size_t n = 0; n <= 70; ++n) {
    const std::string plain(n, 'm');
    EXPECT_TRUE(plain_ascii(plain)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      for (const char odd : kOdd) {
        std::string line = plain;
        line[at] = odd;
        EXPECT_EQ(plain_ascii(line), plain_ascii_reference(line))
            << "length " << n << ", byte " << static_cast<int>(static_cast<unsigned char>(odd))
            << " at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace menu
