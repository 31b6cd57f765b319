// The option table: every option of a command-file entry line, in the order the splitter
// writes them, with the record field each one stores and the value at which it is left out.
// The joiner's entry line reader works from it; the splitter's entry line writer is straight-line
// code in its order, held to it by a test that derives every token from this table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "formats/little_endian.h"
#include "formats/menu_record.h"

namespace menu {

enum class OptionKind : std::uint8_t {
  kScalar,         // "SEC": the whole three-letter name
  kDigitIndexed,   // "NF": two letters and the index digit, NF1..NF4
  kNumberIndexed,  // "N": one letter and an index number, N1..N32
  kHot,            // "HOT": one character; only when `function` is not 0
  kMis,            // "MIS": the rest of the line; only when `function` is not 0
};

// FGC is written in every entry line: leaving out FGC 0 would bring it back as 7.
inline constexpr std::int32_t kAlwaysWritten = -1;  // no byte field holds it

struct Option {
  std::string_view name;
  OptionKind kind;
  std::uint8_t count;      // elements; 1 for a scalar
  std::int32_t left_out;   // the splitter writes no token while the written value is this
  bool low_nibble;         // written as its low four bits (the colours)
  std::uint16_t offset;    // where element 0 lies in a MenuRecord (HOT and MIS: unused)
  std::uint8_t width;      // bytes per element: 1, 2 or 4

  // Stores the low 8, 16 or 32 bits of a value in element i, as the field's type takes them:
  // the same few instructions for every option.
  void set(MenuRecord& record, std::size_t i, std::int32_t value) const;
};

// Stores the low `width` bytes of a value in the element of `width` bytes at byte `element`
// of a record: the four bytes from the element on are read, the element's own replaced, and
// all four written back (the bytes after it keep their values).
inline void store(MenuRecord& record, std::size_t element, std::size_t width, std::int32_t value) {
  unsigned char* const bytes = reinterpret_cast<unsigned char*>(&record) + element;
  const std::uint32_t mask = width == 4 ? ~0u : (1u << (8 * width)) - 1;
  // The element's bytes are the low-order ones of the word where they come first.
  const unsigned shift = kLittleEndianHost ? 0 : 32 - 8 * static_cast<unsigned>(width);
  std::uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  word = (word & ~(mask << shift)) | (static_cast<std::uint32_t>(value) & mask) << shift;
  std::memcpy(bytes, &word, sizeof word);
}

inline void Option::set(MenuRecord& record, std::size_t i, std::int32_t value) const {
  store(record, offset + i * width, width, value);
}

// The bytes of one element of a MenuRecord field: the field, or an element of its array.
template <typename Field>
constexpr std::uint8_t element_width() {
  if constexpr (requires { typename Field::value_type; }) {
    return sizeof(typename Field::value_type);
  } else {
    return sizeof(Field);
  }
}

// clang-format off
inline constexpr std::array<Option, 21> kOptions = {{
    {"SEC", OptionKind::kScalar, 1, 0, false,
     offsetof(MenuRecord, SEC), element_width<decltype(MenuRecord::SEC)>()},
    {"MSC", OptionKind::kScalar, 1, 0, false,
     offsetof(MenuRecord, MSC), element_width<decltype(MenuRecord::MSC)>()},
    {"NF", OptionKind::kDigitIndexed, 4, 0, false,
     offsetof(MenuRecord, NF), element_width<decltype(MenuRecord::NF)>()},
    {"FL", OptionKind::kDigitIndexed, 4, 0, false,
     offsetof(MenuRecord, FL), element_width<decltype(MenuRecord::FL)>()},
    {"TLF", OptionKind::kScalar, 1, 0, false,
     offsetof(MenuRecord, TLF), element_width<decltype(MenuRecord::TLF)>()},
    {"TUS", OptionKind::kScalar, 1, 0, false,
     offsetof(MenuRecord, TUS), element_width<decltype(MenuRecord::TUS)>()},
    {"AGE", OptionKind::kScalar, 1, 0, false,
     offsetof(MenuRecord, AGE), element_width<decltype(MenuRecord::AGE)>()},
    {"TER", OptionKind::kScalar, 1, 0, false,
     offsetof(MenuRecord, TER), element_width<decltype(MenuRecord::TER)>()},
    {"SPE", OptionKind::kScalar, 1, 0, false,
     offsetof(MenuRecord, SPE), element_width<decltype(MenuRecord::SPE)>()},
    {"MSP", OptionKind::kScalar, 1, 0, false,
     offsetof(MenuRecord, MSP), element_width<decltype(MenuRecord::MSP)>()},
    {"CRE", OptionKind::kScalar, 1, 0, false,
     offsetof(MenuRecord, CRE), element_width<decltype(MenuRecord::CRE)>()},
    {"COS", OptionKind::kScalar, 1, 0, false,
     offsetof(MenuRecord, COS), element_width<decltype(MenuRecord::COS)>()},
    {"MNC", OptionKind::kScalar, 1, 0, false,
     offsetof(MenuRecord, MNC), element_width<decltype(MenuRecord::MNC)>()},
    {"N", OptionKind::kNumberIndexed, 32, kDefaultIndexValue, false,
     offsetof(MenuRecord, N), element_width<decltype(MenuRecord::N)>()},
    {"G", OptionKind::kNumberIndexed, 32, kDefaultIndexValue, false,
     offsetof(MenuRecord, G), element_width<decltype(MenuRecord::G)>()},
    {"ST", OptionKind::kDigitIndexed, 7, 0, false,
     offsetof(MenuRecord, ST), element_width<decltype(MenuRecord::ST)>()},
    {"ET", OptionKind::kDigitIndexed, 7, kDefaultEndTime, false,
     offsetof(MenuRecord, ET), element_width<decltype(MenuRecord::ET)>()},
    // Entry lines carry only the colours' low four bits. A BGC whose low bits are 0 is left
    // out like BGC 0: '/BGC=0' would join to the same byte, but split again it would vanish.
    {"FGC", OptionKind::kScalar, 1, kAlwaysWritten, true,
     offsetof(MenuRecord, FGC), element_width<decltype(MenuRecord::FGC)>()},
    {"BGC", OptionKind::kScalar, 1, 0, true,
     offsetof(MenuRecord, BGC), element_width<decltype(MenuRecord::BGC)>()},
    {"HOT", OptionKind::kHot, 1, 0, false, 0, 1},
    {"MIS", OptionKind::kMis, 1, 0, false, 0, 1},
}};
// clang-format on

// The four bytes that storing any element reads and writes lie inside the record.
static_assert(std::is_standard_layout_v<MenuRecord> && std::is_trivially_copyable_v<MenuRecord>);
static_assert([] {
  for (const Option& option : kOptions) {
    const std::size_t last = option.offset + static_cast<std::size_t>(option.count - 1) * option.width;
    if (last + sizeof(std::uint32_t) > sizeof(MenuRecord)) {
      return false;
    }
  }
  return true;
}());

}  // namespace menu
