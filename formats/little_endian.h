// Little-endian stores and loads of the menu file's words and longs: the file's byte order,
// whatever the host's.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace menu {

// The stores are one store of the word on a little-endian machine when they run (a record made
// at compile time, the reset record, takes the bytes one by one): stored byte by byte, g++ 12
// rebuilt the long a byte at a time in a register, 16 instructions for one store, where the
// joiner stores an option's value (bench/README.md).
constexpr void put_le16(std::uint8_t* p, std::uint16_t v) {
  if (std::endian::native == std::endian::little && !std::is_constant_evaluated()) {
    std::memcpy(p, &v, sizeof v);
    return;
  }
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr void put_le32(std::uint8_t* p, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  if (std::endian::native == std::endian::little && !std::is_constant_evaluated()) {
    std::memcpy(p, &v, sizeof v);
    return;
  }
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline std::uint16_t get_le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::int32_t get_le32(const std::uint8_t* p) {
  const std::uint32_t v =
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(v);
}

// Eight bytes from p as one word, byte k in bits 8k to 8k + 7: a single load on a
// little-endian machine, the bytes gathered one by one on another.
inline std::uint64_t get_le64(const void* from) {
  const auto* p = static_cast<const unsigned char*>(from);
  std::uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, sizeof v);
  } else {
    for (std::size_t k = 8; k-- > 0;) {
      v = v << 8 | p[k];
    }
  }
  return v;
}

// Arrays of words, element by element from p on. The stores take two words at a time, as the
// long they make in the file: a word at a time, g++ 12 turns the loop into shuffles that cost
// `encode` 55 instructions a record (bench/README.md).
template <std::size_t N>
void put_le16s(std::uint8_t* p, const std::array<std::uint16_t, N>& words) {
  std::size_t i = 0;
  for (; i + 1 < N; i += 2) {
    put_le32(p + 2 * i, static_cast<std::int32_t>(words[i] | std::uint32_t{words[i + 1]} << 16));
  }
  if (i < N) {
    put_le16(p + 2 * i, words[i]);
  }
}

template <std::size_t N>
void get_le16s(const std::uint8_t* p, std::array<std::uint16_t, N>& words) {
  for (std::size_t i = 0; i < N; ++i) {
    words[i] = get_le16(p + 2 * i);
  }
}

// The low 8 bits of a value, as a byte takes them.
inline std::uint8_t low8(std::int32_t v) { return static_cast<std::uint8_t>(v); }

}  // namespace menu
