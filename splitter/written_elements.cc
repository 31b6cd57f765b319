// The written elements of a record, eight bytes at a time and element by element.
#include "splitter/written_elements.h"

#include <bit>
#include <cstring>

#include "formats/little_endian.h"

namespace menu {
namespace {

static_assert(std::endian::native == std::endian::little,
              "byte k of eight loaded from the record is the word's bits 8k to 8k + 7");

// Bit k set for each lane k of `word` that is not zero, the lanes being `w`'s. Adding the bits
// below a lane's top bit to all ones carries into the top bit unless they are all zero;
// multiplied by `gather`, the bit at the bottom of lane k lands in the top lane's bit k, and no
// two products meet.
std::uint64_t nonzero_lanes(std::uint64_t word, const RecordWord& w) {
  const std::uint64_t tops = (((word & ~w.tops) + ~w.tops) | word) & w.tops;
  return (tops >> w.top_shift) * w.gather >> w.down_shift;
}

// The elements of `word` that `away` (its bits away from the left-out values) shows written.
inline void add_away(ElementSet& written, const RecordWord& word, std::uint64_t away) {
  if (word.lanes) {
    written.words[word.set_word] |= nonzero_lanes(away, word) >> word.right << word.left;
    return;
  }
  do {
    const auto b = static_cast<unsigned>(std::countr_zero(away)) / 8;
    written.add(word.owner[b]);
    away &= word.keep[b];  // the element's bytes dropped
  } while (away != 0);
}

std::uint64_t away_bits(const RecordWord& word, const std::uint8_t* bytes) {
  std::uint64_t held;
  std::memcpy(&held, bytes + word.offset, sizeof held);
  return (held ^ word.quiet) & word.care;
}

}  // namespace

ElementSet written_elements(const WrittenPlan& plan, const std::uint8_t* bytes) {
  ElementSet written = plan.always;
  const RecordWord* const end = plan.words.data() + plan.word_count;
  // Most words of most records hold their elements' left-out values: two are tested at once.
  for (const RecordWord* w = plan.words.data(); w != end; w += 2) {
    const std::uint64_t first = away_bits(w[0], bytes);
    const std::uint64_t second = away_bits(w[1], bytes);
    if ((first | second) == 0) {
      continue;
    }
    if (first != 0) {
      add_away(written, w[0], first);
    }
    if (second != 0) {
      add_away(written, w[1], second);
    }
  }
  return written;
}

ElementSet written_elements_reference(std::span<const OptionRow> rows, const std::uint8_t* bytes) {
  ElementSet written;
  std::size_t e = 0;
  for (const OptionRow& row : rows) {
    for (std::size_t i = 0; i < row.count; ++i, ++e) {
      if (!row.is_number()) {
        continue;
      }
      const std::uint8_t* at = bytes + row.record_offset + i * static_cast<std::size_t>(row.width);
      std::int32_t value = *at;
      std::int32_t left_out = row.left_out & 255;
      if (row.width == Width::kWord) {
        value = get_le16(at);
        left_out = row.left_out & 65535;
      } else if (row.width == Width::kLong) {
        value = get_le32(at);
        left_out = row.left_out;
      }
      if (row.low_nibble) {
        value &= 15;
      }
      if (!row.has_left_out || value != left_out) {
        written.add(e);
      }
    }
  }
  return written;
}

}  // namespace menu
