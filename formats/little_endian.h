// Little-endian stores and loads of the menu file's words and longs. On a little-endian
// host a word or a run of words is one plain copy.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace menu {

inline constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;

inline void put_le16(std::uint8_t* p, std::uint16_t v) {
  if constexpr (kLittleEndianHost) {
    std::memcpy(p, &v, sizeof v);
  } else {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
  }
}

inline void put_le32(std::uint8_t* p, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  if constexpr (kLittleEndianHost) {
    std::memcpy(p, &v, sizeof v);
  } else {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
  }
}

inline std::uint16_t get_le16(const std::uint8_t* p) {
  if constexpr (kLittleEndianHost) {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  } else {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  }
}

inline std::int32_t get_le32(const std::uint8_t* p) {
  std::uint32_t v;
  if constexpr (kLittleEndianHost) {
    std::memcpy(&v, p, sizeof v);
  } else {
    v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  }
  return static_cast<std::int32_t>(v);
}

// Arrays of words, element by element from p on.
template <std::size_t N>
void put_le16s(std::uint8_t* p, const std::array<std::uint16_t, N>& words) {
  if constexpr (kLittleEndianHost) {
    std::memcpy(p, words.data(), sizeof words);
  } else {
    for (std::size_t i = 0; i < N; ++i) {
      put_le16(p + 2 * i, words[i]);
    }
  }
}

template <std::size_t N>
void get_le16s(const std::uint8_t* p, std::array<std::uint16_t, N>& words) {
  if constexpr (kLittleEndianHost) {
    std::memcpy(words.data(), p, sizeof words);
  } else {
    for (std::size_t i = 0; i < N; ++i) {
      words[i] = get_le16(p + 2 * i);
    }
  }
}

// The low 8 bits of a value, as a byte takes them.
inline std::uint8_t low8(std::int32_t v) { return static_cast<std::uint8_t>(v); }

}  // namespace menu
