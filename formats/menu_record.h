// One 464-byte record of a menu file: where its fields lie, and MenuRecord, the record with its
// fields by name.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/bounded_string.h"

namespace menu {

inline constexpr std::size_t kRecordSize = 464;
inline constexpr std::size_t kTextCapacity = 135;  // text and MIS
inline constexpr std::size_t kHotCapacity = 8;

inline constexpr std::uint8_t kDefaultIndexValue = 255;  // every element of N and G
inline constexpr std::uint16_t kDefaultEndTime = 1439;   // every element of ET: 23:59
inline constexpr std::uint8_t kDefaultForeground = 7;

// The programs read and write a record's bytes where they lie (the option table's rows say where
// each option's are); MenuRecord is the record decoded, field by field, for the tests and fuzz
// targets to make records and compare them by name. A field it does not name lies in
// `reserved`, so a record decodes and encodes back to its bytes whatever the option table holds.
// Default member initialisers are the reset defaults: `MenuRecord record;` is a reset record.
// Arrays are 0-based here; the 1-based index of the text forms (/ET1=) lives at the text boundary.
struct MenuRecord {
  std::uint8_t function = 0;
  std::uint16_t SEC = 0;
  std::uint16_t MSC = 0;
  std::array<std::uint8_t, 4> NF{};
  std::array<std::uint8_t, 4> FL{};
  std::uint16_t TLF = 0;
  std::uint16_t TUS = 0;
  std::uint8_t AGE = 0;
  std::uint8_t TER = 0;
  std::int32_t SPE = 0;
  std::int32_t MSP = 0;
  std::int32_t CRE = 0;
  std::int32_t COS = 0;
  std::int32_t MNC = 0;
  std::array<std::uint8_t, 32> N = filled<std::uint8_t, 32>(kDefaultIndexValue);
  std::array<std::uint8_t, 32> G = filled<std::uint8_t, 32>(kDefaultIndexValue);
  std::array<std::uint16_t, 7> ST{};
  std::array<std::uint16_t, 7> ET = filled<std::uint16_t, 7>(kDefaultEndTime);
  BoundedString<kTextCapacity> text;
  BoundedString<kHotCapacity> HOT;
  BoundedString<kTextCapacity> MIS;
  std::uint8_t FGC = kDefaultForeground;
  std::uint8_t BGC = 0;
  std::array<std::uint8_t, 50> reserved{};

  friend bool operator==(const MenuRecord&, const MenuRecord&) = default;

 private:
  template <typename T, std::size_t n>
  static constexpr std::array<T, n> filled(T value) {
    std::array<T, n> a{};
    a.fill(value);
    return a;
  }
};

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

// Bytes past a string's length are 0; the reserved bytes are written as the record holds them.
void encode(const MenuRecord& record, std::uint8_t* bytes);

// A length byte above the field's capacity is taken as the capacity: nothing is read from
// beyond the field, and so nothing from beyond the record. Every field of `record` is
// overwritten, so one record can take each record of a file in turn.
void decode(const std::uint8_t* bytes, MenuRecord& record);
inline MenuRecord decode(const std::uint8_t* bytes) {
  MenuRecord record;
  decode(bytes, record);
  return record;
}

}  // namespace menu
