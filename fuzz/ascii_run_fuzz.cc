// Fuzz target: the eight-bytes-at-a-time length of an ASCII run (formats/ascii_run.h) on
// arbitrary bytes.
//
// Property, for each of UTF-8, UTF-16 LE and UTF-16 BE and at each of the first sixteen
// offsets: the length is what the unit-at-a-time reference gives.
#include <cstddef>
#include <cstdint>

#include "formats/ascii_run.h"
#include "fuzz/fuzz_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace run = menu::ascii_run;
  for (const run::Units kind : {run::Units::kUtf8, run::Units::kUtf16LE, run::Units::kUtf16BE}) {
    const std::size_t width = kind == run::Units::kUtf8 ? 1 : 2;
    for (std::size_t at = 0; at < 16 && at <= size; ++at) {
      const std::size_t units = (size - at) / width;
      FUZZ_CHECK(run::length(data + at, units, kind) ==
                 run::reference::length(data + at, units, kind));
    }
  }
  return 0;
}
