// Fuzz target: the word-at-a-time scans of an option token (joiner/word_scan.h) on arbitrary
// bytes.
//
// Property, for every eight bytes of the input at every offset: the name's end (the first "="
// or blank) and the digits at the front (how many, and their value) are what the byte-at-a-time
// references give.
#include <cstddef>
#include <cstdint>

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
  return 0;
}
