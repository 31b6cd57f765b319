// Which number elements of a record its entry line holds a token for: found by comparing the
// record's bytes eight at a time with the same bytes at their left-out values, and, to check
// that against, element by element.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/menu_record.h"
#include "formats/option_table.h"

namespace menu {

// A set of a table's elements, numbered row by row in the table's order as its token prefixes
// are: bit e % 64 of words[e / 64] stands for element e.
struct ElementSet {
  std::array<std::uint64_t, kMaxElements / 64> words{};

  constexpr void add(std::size_t e) { words[e / 64] |= std::uint64_t{1} << (e % 64); }
  constexpr bool has(std::size_t e) const { return (words[e / 64] >> (e % 64) & 1) != 0; }
  friend constexpr bool operator==(const ElementSet&, const ElementSet&) = default;
};

// Eight bytes of a record from `offset`, and the elements that lie in them. `quiet` holds them
// at their left-out values and `care` has the bits that decide whether one is written: all of
// an element's, the low four of a colour's, none of the other bytes'. When the elements have
// one width, sit on lanes of that width and follow one another in the table within one word
// of an ElementSet, their bits are the word's nonzero lanes (see nonzero_lanes) moved into
// place: right by `right`, then left by `left`, in set word `set_word`. Otherwise byte b
// belongs to element `owner[b]`, and `keep[b]` has the bits above that element's last byte.
struct RecordWord {
  std::uint64_t quiet = 0;
  std::uint64_t care = 0;
  std::uint64_t tops = 0;    // the top bit of every lane
  std::uint64_t gather = 0;  // gathers the lanes' bottom bits into the top lane
  std::uint16_t offset = 0;
  bool lanes = true;
  std::uint8_t top_shift = 0;   // from a lane's top bit to its bottom bit
  std::uint8_t down_shift = 0;  // from the top lane to bit 0
  std::uint8_t set_word = 0;
  std::uint8_t right = 0;
  std::uint8_t left = 0;
  std::array<std::uint8_t, 8> owner{};
  std::array<std::uint64_t, 8> keep{};
};

struct WrittenPlan {
  // Read two at a time: an odd count is followed by one with nothing to care for.
  std::array<RecordWord, kMaxElements + 1> words{};
  std::size_t word_count = 0;
  ElementSet always;  // written whatever they hold
};
static_assert(kMaxElements <= 256, "an owner byte names any element");

constexpr WrittenPlan make_written_plan(std::span<const OptionRow> rows);

// The number elements of the record `bytes` whose token its entry line holds: every one away
// from its row's left-out value (a colour by its low four bits), and every one of a row
// without a left-out value. HOT and MIS are never in it.
ElementSet written_elements(const WrittenPlan& plan, const std::uint8_t* bytes);

// The same, row by row and element by element.
ElementSet written_elements_reference(std::span<const OptionRow> rows, const std::uint8_t* bytes);

// ---- The plan, built once from the rows.

// A value as an element of `width` holds it, in its low bytes.
constexpr std::uint64_t in_width(std::int32_t value, Width width) {
  const auto bits = static_cast<std::uint64_t>(static_cast<std::uint32_t>(value));
  return width == Width::kLong ? bits
                               : bits & ((std::uint64_t{1} << (8 * static_cast<int>(width))) - 1);
}

// The elements that are not written always, in the order of their place in the record.
struct PlacedElement {
  std::size_t number = 0;  // in the table
  std::size_t at = 0;      // in the record
  std::size_t width = 0;
  std::uint64_t quiet = 0;
  std::uint64_t care = 0;
};
struct PlacedElements {
  std::array<PlacedElement, kMaxElements> list{};
  std::size_t count = 0;
};

constexpr PlacedElements place_elements(std::span<const OptionRow> rows, ElementSet& always) {
  PlacedElements placed;
  std::size_t e = 0;
  for (const OptionRow& row : rows) {
    for (std::size_t i = 0; i < row.count; ++i, ++e) {
      if (!row.is_number()) {
        continue;
      }
      const std::uint64_t quiet = row.has_left_out ? in_width(row.left_out, row.width) : 0;
      const std::uint64_t care = row.low_nibble ? 15 : in_width(-1, row.width);
      if (!row.has_left_out || (quiet & care) != quiet) {
        always.add(e);  // no value it holds is left out
        continue;
      }
      const auto width = static_cast<std::size_t>(row.width);
      PlacedElement p{e, row.record_offset + i * width, width, quiet, care};
      std::size_t k = placed.count++;
      for (; k > 0 && placed.list[k - 1].at > p.at; --k) {
        placed.list[k] = placed.list[k - 1];
      }
      placed.list[k] = p;
    }
  }
  return placed;
}

// Whether the elements of `word` are seen as its lanes, and how their bits move into place.
constexpr void choose_lanes(RecordWord& word, std::span<const PlacedElement> in_word) {
  const PlacedElement& first = in_word.front();
  const std::size_t first_lane = (first.at - word.offset) / first.width;
  for (const PlacedElement& p : in_word) {
    const std::size_t lane = (p.at - word.offset) / first.width;
    word.lanes = word.lanes && p.width == first.width && (p.at - word.offset) % p.width == 0 &&
                 p.number == first.number + (lane - first_lane) &&
                 p.number / 64 == first.number / 64;
  }
  const std::size_t bits = 8 * first.width;
  const std::size_t lanes = 8 / first.width;
  word.top_shift = static_cast<std::uint8_t>(bits - 1);
  word.down_shift = static_cast<std::uint8_t>((lanes - 1) * bits);
  for (std::size_t k = 0; k < lanes; ++k) {
    word.tops |= std::uint64_t{1} << (k * bits + bits - 1);
    word.gather |= std::uint64_t{1} << ((lanes - 1) * bits + k - k * bits);
  }
  word.set_word = static_cast<std::uint8_t>(first.number / 64);
  // Lane j holds element first.number - first_lane + j: its bit is j moved by the difference.
  const std::size_t to = first.number % 64;
  word.right = static_cast<std::uint8_t>(first_lane > to ? first_lane - to : 0);
  word.left = static_cast<std::uint8_t>(first_lane > to ? 0 : to - first_lane);
}

constexpr WrittenPlan make_written_plan(std::span<const OptionRow> rows) {
  WrittenPlan plan;
  const PlacedElements placed = place_elements(rows, plan.always);
  // Each word starts at the first element not yet in one (or eight bytes before the record's
  // end) and takes the elements that end within its eight bytes.
  for (std::size_t next = 0; next < placed.count;) {
    RecordWord& word = plan.words[plan.word_count++];
    const std::size_t start = placed.list[next].at;
    word.offset = static_cast<std::uint16_t>(start + 8 <= kRecordSize ? start : kRecordSize - 8);
    const std::size_t from = next;
    for (; next < placed.count && placed.list[next].at + placed.list[next].width <= start + 8;
         ++next) {
      const PlacedElement& p = placed.list[next];
      const std::size_t shift = 8 * (p.at - word.offset);
      word.quiet |= p.quiet << shift;
      word.care |= p.care << shift;
      for (std::size_t b = p.at - word.offset; b < p.at - word.offset + p.width; ++b) {
        word.owner[b] = static_cast<std::uint8_t>(p.number);
        const std::size_t end = p.at - word.offset + p.width;
        word.keep[b] = end == 8 ? 0 : ~std::uint64_t{0} << (8 * end);
      }
    }
    choose_lanes(word, std::span(placed.list).subspan(from, next - from));
  }
  if (plan.word_count % 2 != 0) {
    ++plan.word_count;  // a word of nothing: its care is 0
  }
  return plan;
}

}  // namespace menu
