// Whether a line a text file is written in may go out as it stands while the file's way of
// writing is still open: no byte above 127 and no Ctrl-Z. plain_ascii looks sixteen bytes at a
// time where the compiler offers SSE2 (every x86-64 machine), eight at a time elsewhere and for
// short lines; plain_ascii_reference looks byte by byte, to check it against.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "formats/text_source.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace menu {

inline bool plain_ascii_reference(std::string_view line) {
  for (const char c : line) {
    if (static_cast<std::uint8_t>(c) > 127 || c == kCtrlZ) {
      return false;
    }
  }
  return true;
}

// Eight bytes at a time: a Ctrl-Z is a zero byte of the word XOR 1A 1A ..., found exactly where
// no byte is above 127.
inline bool plain_ascii_by_words(std::string_view line) {
  constexpr std::uint64_t kOnes = 0x0101010101010101U;
  constexpr std::uint64_t kHigh = 0x80 * kOnes;
  constexpr std::uint64_t kCtrlZs = 0x1A * kOnes;
  const std::size_t n = line.size();
  std::uint64_t seen = 0;
  const auto look = [&seen, &line](std::size_t at) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, line.data() + at, 8);
    const std::uint64_t z = eight ^ kCtrlZs;
    seen |= eight | ((z - kOnes) & ~z);
  };
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      look(i);
    }
    look(n - 8);  // the last eight, over some already seen
  } else {
    for (const char c : line) {
      const auto b = static_cast<std::uint8_t>(c);
      seen |= b | static_cast<std::uint64_t>(b == kCtrlZ) << 7;
    }
  }
  return (seen & kHigh) == 0;
}

// Inline: it runs for every line of both text files.
inline bool plain_ascii(std::string_view line) {
#if defined(__SSE2__)
  const std::size_t n = line.size();
  if (n >= 16) {
    // A byte above 127 has its top bit set; a Ctrl-Z's compare is all ones.
    const __m128i ctrl_z = _mm_set1_epi8(kCtrlZ);
    __m128i seen = _mm_setzero_si128();
    const auto look = [&seen, &line, ctrl_z](std::size_t at) {
      const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
      seen = _mm_or_si128(seen, _mm_or_si128(sixteen, _mm_cmpeq_epi8(sixteen, ctrl_z)));
    };
    for (std::size_t i = 0; i + 16 <= n; i += 16) {
      look(i);
    }
    look(n - 16);  // the last sixteen, over some already seen
    return _mm_movemask_epi8(seen) == 0;
  }
#endif
  return plain_ascii_by_words(line);
}

}  // namespace menu
