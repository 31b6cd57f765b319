// Reading and writing lines of the display and command files.
#include "formats/text_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace menu {

std::size_t TextReader::read_line(char* out, std::size_t capacity) {
  std::size_t kept = 0;
  for (;;) {
    const auto chunk = bytes_.available();
    if (chunk.empty()) {
      return kept;
    }
    std::size_t n = 0;
    while (n < chunk.size() && chunk[n] != kCR && chunk[n] != kCtrlZ) {
      ++n;
    }
    const std::size_t take = std::min(n, capacity - kept);
    std::memcpy(out + kept, chunk.data(), take);
    kept += take;
    if (n == chunk.size()) {
      bytes_.skip(n);
      continue;
    }
    if (chunk[n] == kCtrlZ) {
      bytes_.skip(n);  // the Ctrl-Z stays: it ends the file
      return kept;
    }
    bytes_.skip(n + 1);
    if (bytes_.peek() == kLF) {
      bytes_.skip(1);
    }
    return kept;
  }
}

void TextWriter::write_number(std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  bytes_.write(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace menu
