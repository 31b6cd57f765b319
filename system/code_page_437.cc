// The way back from a character to its code page 437 byte.
#include "system/code_page_437.h"

#include <algorithm>
#include <array>

namespace menu {
namespace {

struct Back {
  char16_t c;
  std::uint8_t byte;
};

// The characters of bytes 128..255 in the order of their codes, each with its byte.
constexpr std::array<Back, 128> sorted_back() {
  std::array<Back, 128> back{};
  for (std::size_t i = 0; i < back.size(); ++i) {
    Back entry{kCodePage437High[i], static_cast<std::uint8_t>(0x80 + i)};
    std::size_t j = i;
    for (; j > 0 && back[j - 1].c > entry.c; --j) {
      back[j] = back[j - 1];
    }
    back[j] = entry;
  }
  return back;
}

constexpr std::array<Back, 128> kBack = sorted_back();

}  // namespace

int code_page_437_byte(char32_t c) {
  if (c < 0x80) {
    return static_cast<int>(c);
  }
  const auto* const found = std::lower_bound(
      kBack.begin(), kBack.end(), c, [](const Back& entry, char32_t key) { return entry.c < key; });
  return found != kBack.end() && found->c == c ? found->byte : -1;
}

}  // namespace menu
