// One 464-byte record of a menu file: its size, its defaults, where its fields lie and its text
// fields. The programs read and write a record's bytes where they lie; the option table's rows
// say where each option's are.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace menu {

inline constexpr std::size_t kRecordSize = 464;
inline constexpr std::size_t kTextCapacity = 135;  // text and MIS
inline constexpr std::size_t kHotCapacity = 8;

inline constexpr std::uint8_t kDefaultIndexValue = 255;  // every element of N and G
inline constexpr std::uint16_t kDefaultEndTime = 1439;   // every element of ET: 23:59
inline constexpr std::uint8_t kDefaultForeground = 7;

using RecordBytes = std::array<std::uint8_t, kRecordSize>;

// Where each field lies in the 464 bytes, the one place these are named; element k of an array
// follows at k times its size.
namespace offset {
inline constexpr std::size_t function = 0, SEC = 1, MSC = 3, NF = 5, FL = 9, TLF = 13, TUS = 15,
                             AGE = 17, TER = 18, SPE = 19, MSP = 23, CRE = 27, COS = 31, MNC = 35,
                             N = 39, G = 71, ST = 103, ET = 117, text = 131, HOT = 267, MIS = 276,
                             FGC = 412, BGC = 413, reserved = 414;
}  // namespace offset
static_assert(offset::reserved + 50 == kRecordSize);

// A text field of `capacity` characters at `field` (the display text, HOT, MIS): its length
// byte, then the characters, the bytes past its length 0. Storing a text keeps as many of its
// first characters as the field holds and sets to 0 what a longer text stored before left.
// Out of line: inlined into the joiner's token loop, it made the loop too large for g++ 12 to
// inline the reading of a number option into it (bench/README.md).
void store_text(std::uint8_t* field, std::size_t capacity, std::string_view text);
// A length byte above the capacity is taken as the capacity.
inline std::string_view text_at(const std::uint8_t* field, std::size_t capacity) {
  return {reinterpret_cast<const char*>(field + 1), std::min<std::size_t>(field[0], capacity)};
}

}  // namespace menu
