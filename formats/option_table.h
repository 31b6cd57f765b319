// The option table: every option of a command-file entry line, in the order the splitter
// writes them: its name, how the name is read, the record field it fills, the value at which
// the splitter leaves it out and how its value is written. The joiner's entry line reader and
// the splitter's entry line writer both work from this table alone; a new option is a row
// here and its field in MenuRecord.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "formats/menu_record.h"

namespace menu {

enum class OptionKind : std::uint8_t {
  kScalar,         // "SEC": the whole three-letter name
  kDigitIndexed,   // "NF": two letters and the index digit, NF1..NF4
  kNumberIndexed,  // "N": one letter and an index number, N1..N32
  kHot,            // "HOT": one character, or "#" and its code; only with a function
  kMis,            // "MIS": the rest of the line; only with a function
};

namespace option_detail {

template <typename Member>
struct FieldOf;
template <typename Field>
struct FieldOf<Field MenuRecord::*> {
  using type = Field;
};

// A field is one element, or an array of them.
template <typename Field>
struct ElementsOf {
  using type = Field;
  static constexpr std::size_t count = 1;
};
template <typename T, std::size_t n>
struct ElementsOf<std::array<T, n>> {
  using type = T;
  static constexpr std::size_t count = n;
};

}  // namespace option_detail

// One row: an option, and the MenuRecord field it fills, given by its member pointer.
template <auto kField>
struct Option {
  using Field = typename option_detail::FieldOf<decltype(kField)>::type;
  using Element = typename option_detail::ElementsOf<Field>::type;
  static constexpr std::size_t count = option_detail::ElementsOf<Field>::count;

  std::string_view name;
  OptionKind kind;
  // The splitter writes no token for an element while its written value is this; none for
  // an option written always.
  std::optional<Element> left_out = Element{};
  bool low_nibble = false;  // written as its low four bits (the colours)

  static constexpr const Field& field(const MenuRecord& record) { return record.*kField; }
  // Element i (0-based) of the field, const in a const record.
  template <typename Record>
  requires std::is_same_v<std::remove_const_t<Record>, MenuRecord>
  static constexpr auto& element(Record& record, std::size_t i) {
    if constexpr (count == 1) {
      return record.*kField;
    } else {
      return (record.*kField)[i];
    }
  }
};

// clang-format off
inline constexpr std::tuple kOptions{
    Option<&MenuRecord::SEC>{"SEC", OptionKind::kScalar},
    Option<&MenuRecord::MSC>{"MSC", OptionKind::kScalar},
    Option<&MenuRecord::NF>{"NF", OptionKind::kDigitIndexed},
    Option<&MenuRecord::FL>{"FL", OptionKind::kDigitIndexed},
    Option<&MenuRecord::TLF>{"TLF", OptionKind::kScalar},
    Option<&MenuRecord::TUS>{"TUS", OptionKind::kScalar},
    Option<&MenuRecord::AGE>{"AGE", OptionKind::kScalar},
    Option<&MenuRecord::TER>{"TER", OptionKind::kScalar},
    Option<&MenuRecord::SPE>{"SPE", OptionKind::kScalar},
    Option<&MenuRecord::MSP>{"MSP", OptionKind::kScalar},
    Option<&MenuRecord::CRE>{"CRE", OptionKind::kScalar},
    Option<&MenuRecord::COS>{"COS", OptionKind::kScalar},
    Option<&MenuRecord::MNC>{"MNC", OptionKind::kScalar},
    Option<&MenuRecord::N>{"N", OptionKind::kNumberIndexed, kDefaultIndexValue},
    Option<&MenuRecord::G>{"G", OptionKind::kNumberIndexed, kDefaultIndexValue},
    Option<&MenuRecord::ST>{"ST", OptionKind::kDigitIndexed},
    Option<&MenuRecord::ET>{"ET", OptionKind::kDigitIndexed, kDefaultEndTime},
    // FGC is written in every entry line: left out at 0, it would join as 7. A BGC whose low
    // bits are 0 is left out like BGC 0: '/BGC=0' would join to the same byte, but split
    // again it would vanish.
    Option<&MenuRecord::FGC>{"FGC", OptionKind::kScalar, std::nullopt, true},
    Option<&MenuRecord::BGC>{"BGC", OptionKind::kScalar, 0, true},
    Option<&MenuRecord::HOT>{"HOT", OptionKind::kHot},
    Option<&MenuRecord::MIS>{"MIS", OptionKind::kMis},
};
// clang-format on

// ---- Walking a table. Its rows differ in type (each names its own field), so a walk hands
// each row's index to `f` as a compile-time constant: f.template operator()<I>().

template <const auto& kTable>
inline constexpr std::size_t kRowCount = std::tuple_size_v<std::remove_cvref_t<decltype(kTable)>>;

// Row I of the table.
template <const auto& kTable, std::size_t I>
inline constexpr const auto& kRow = std::get<I>(kTable);

// Calls f for every row, in the table's order.
template <const auto& kTable, typename F>
constexpr void for_each_row(F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) { (f.template operator()<I>(), ...); }
  (std::make_index_sequence<kRowCount<kTable>>{});
}

// The rows' names and kinds, in table order.
template <const auto& kTable>
inline constexpr auto kRowNames = [] {
  std::array<std::string_view, kRowCount<kTable>> names{};
  for_each_row<kTable>([&]<std::size_t I>() { names[I] = kRow<kTable, I>.name; });
  return names;
}();
template <const auto& kTable>
inline constexpr auto kRowKinds = [] {
  std::array<OptionKind, kRowCount<kTable>> kinds{};
  for_each_row<kTable>([&]<std::size_t I>() { kinds[I] = kRow<kTable, I>.kind; });
  return kinds;
}();

// A table is well formed when each name has the letters its kind reads (a digit index has
// at most 9 elements), names are upper case, and a name never takes tokens from a later row
// whose name it starts: the first row a name matches is the one that reads it.
template <const auto& kTable>
constexpr bool well_formed() {
  bool ok = true;
  for_each_row<kTable>([&]<std::size_t I>() {
    const auto& row = kRow<kTable, I>;
    switch (row.kind) {
      case OptionKind::kDigitIndexed:
        ok = ok && row.name.size() == 2 && row.count <= 9;
        break;
      case OptionKind::kNumberIndexed:
        ok = ok && row.name.size() == 1 && row.count <= 99;
        break;
      default:
        ok = ok && row.name.size() == 3 && row.count == 1;
    }
    ok = ok && (!row.low_nibble || row.count == 1);
    for (const char c : row.name) {
      ok = ok && c >= 'A' && c <= 'Z';
    }
  });
  const auto& names = kRowNames<kTable>;
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      ok = ok && !names[j].starts_with(names[i]) && names[i] != names[j];
    }
  }
  return ok;
}
static_assert(well_formed<kOptions>());

}  // namespace menu
