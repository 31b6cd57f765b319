// Fuzz target: the word-at-a-time scans of an option token (joiner/word_scan.h) on arbitrary
// bytes.
//
// Properties, for every eight bytes of the input at every offset: the name's end (the first "="
// or blank) and the digits at the front (how many, and their value) are what the byte-at-a-time
// references give; and for the bytes from every offset on (up to 40 of them), the number of the
// value text (its value, whether it is one, and its length) is what parse_number() reads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_io.h"
#include "joiner/word_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace scan = menu::word_scan;
  const auto* bytes = reinterpret_cast<const char*>(data);
  for (std::size_t at = 0; at + 8 <= size; ++at) {
    const std::uint64_t word = scan::load(bytes + at);
    FUZZ_CHECK(scan::name_end(word) == scan::reference::name_end(bytes + at));
    const scan::Digits digits = scan::front_digits(word);
    const scan::Digits expected = scan::reference::front_digits(bytes + at);
    FUZZ_CHECK(digits.count == expected.count && digits.value == expected.value);
  }
  for (std::size_t at = 0; at < size; ++at) {
    const std::string_view text(bytes + at, std::min<std::size_t>(size - at, 40));
    const scan::TokenNumber number = scan::token_number(text);
    const scan::TokenNumber expected = scan::reference::token_number(text);
    FUZZ_CHECK(number.value == expected.value && number.is_number == expected.is_number &&
               number.length == expected.length);
  }
  return 0;
}
