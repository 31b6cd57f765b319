// Fuzz target: the scan for a byte above 127 or a Ctrl-Z in a line written while a text file's
// way of writing is still open (formats/plain_ascii.h), sixteen or eight bytes at a time, on
// arbitrary bytes.
//
// Property: for the bytes from every offset on, and for every length up to 64 from every
// offset, plain_ascii says what the byte-by-byte plain_ascii_reference says.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/plain_ascii.h"
#include "fuzz/fuzz_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::size_t at = 0; at <= size; ++at) {
    const std::string_view rest = bytes.substr(at);
    FUZZ_CHECK(menu::plain_ascii(rest) == menu::plain_ascii_reference(rest));
    for (std::size_t n = 0; n <= std::min<std::size_t>(rest.size(), 64); ++n) {
      const std::string_view line = rest.substr(0, n);
      FUZZ_CHECK(menu::plain_ascii(line) == menu::plain_ascii_reference(line));
    }
  }
  return 0;
}
