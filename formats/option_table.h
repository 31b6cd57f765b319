// The option table: every option of a command-file entry line, in the order the splitter
// writes them, with the record field each one stores and the value at which it is left out.
// The joiner's entry line reader works from it; the splitter's entry line writer is straight-line
// code in its order, held to it by a test that derives every token from this table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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
  // Stores the low 8, 16 or 32 bits of a value, as the field's type takes them.
  void (*set)(MenuRecord&, std::size_t i, std::int32_t value);
};

// clang-format off
inline constexpr std::array<Option, 21> kOptions = {{
    {"SEC", OptionKind::kScalar, 1, 0, false,
     [](MenuRecord& r, std::size_t, std::int32_t v) { r.SEC = low16(v); }},
    {"MSC", OptionKind::kScalar, 1, 0, false,
     [](MenuRecord& r, std::size_t, std::int32_t v) { r.MSC = low16(v); }},
    {"NF", OptionKind::kDigitIndexed, 4, 0, false,
     [](MenuRecord& r, std::size_t i, std::int32_t v) { r.NF[i] = low8(v); }},
    {"FL", OptionKind::kDigitIndexed, 4, 0, false,
     [](MenuRecord& r, std::size_t i, std::int32_t v) { r.FL[i] = low8(v); }},
    {"TLF", OptionKind::kScalar, 1, 0, false,
     [](MenuRecord& r, std::size_t, std::int32_t v) { r.TLF = low16(v); }},
    {"TUS", OptionKind::kScalar, 1, 0, false,
     [](MenuRecord& r, std::size_t, std::int32_t v) { r.TUS = low16(v); }},
    {"AGE", OptionKind::kScalar, 1, 0, false,
     [](MenuRecord& r, std::size_t, std::int32_t v) { r.AGE = low8(v); }},
    {"TER", OptionKind::kScalar, 1, 0, false,
     [](MenuRecord& r, std::size_t, std::int32_t v) { r.TER = low8(v); }},
    {"SPE", OptionKind::kScalar, 1, 0, false,
     [](MenuRecord& r, std::size_t, std::int32_t v) { r.SPE = v; }},
    {"MSP", OptionKind::kScalar, 1, 0, false,
     [](MenuRecord& r, std::size_t, std::int32_t v) { r.MSP = v; }},
    {"CRE", OptionKind::kScalar, 1, 0, false,
     [](MenuRecord& r, std::size_t, std::int32_t v) { r.CRE = v; }},
    {"COS", OptionKind::kScalar, 1, 0, false,
     [](MenuRecord& r, std::size_t, std::int32_t v) { r.COS = v; }},
    {"MNC", OptionKind::kScalar, 1, 0, false,
     [](MenuRecord& r, std::size_t, std::int32_t v) { r.MNC = v; }},
    {"N", OptionKind::kNumberIndexed, 32, kDefaultIndexValue, false,
     [](MenuRecord& r, std::size_t i, std::int32_t v) { r.N[i] = low8(v); }},
    {"G", OptionKind::kNumberIndexed, 32, kDefaultIndexValue, false,
     [](MenuRecord& r, std::size_t i, std::int32_t v) { r.G[i] = low8(v); }},
    {"ST", OptionKind::kDigitIndexed, 7, 0, false,
     [](MenuRecord& r, std::size_t i, std::int32_t v) { r.ST[i] = low16(v); }},
    {"ET", OptionKind::kDigitIndexed, 7, kDefaultEndTime, false,
     [](MenuRecord& r, std::size_t i, std::int32_t v) { r.ET[i] = low16(v); }},
    // Entry lines carry only the colours' low four bits. A BGC whose low bits are 0 is left
    // out like BGC 0: '/BGC=0' would join to the same byte, but split again it would vanish.
    {"FGC", OptionKind::kScalar, 1, kAlwaysWritten, true,
     [](MenuRecord& r, std::size_t, std::int32_t v) { r.FGC = low8(v); }},
    {"BGC", OptionKind::kScalar, 1, 0, true,
     [](MenuRecord& r, std::size_t, std::int32_t v) { r.BGC = low8(v); }},
    {"HOT", OptionKind::kHot, 1, 0, false, nullptr},
    {"MIS", OptionKind::kMis, 1, 0, false, nullptr},
}};
// clang-format on

}  // namespace menu
