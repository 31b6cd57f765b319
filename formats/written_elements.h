// Which elements of a record its entry line holds a token for: found eight bytes at a time (the
// record's bytes compared at once with the same bytes at their left-out values), and, to check
// that against, element by element.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "formats/little_endian.h"
#include "formats/menu_record.h"
#include "formats/option_table.h"

namespace menu {

// A set of a table's elements, numbered row by row in the table's order: bit e % 64 of
// words[e / 64] stands for element e.
struct ElementSet {
  std::array<std::uint64_t, kMaxElements / 64> words{};

  constexpr void add(std::size_t e) { words[e / 64] |= std::uint64_t{1} << (e % 64); }
  constexpr bool has(std::size_t e) const { return (words[e / 64] >> (e % 64) & 1) != 0; }
  friend constexpr bool operator==(const ElementSet&, const ElementSet&) = default;
};

// How the elements of a run are held and written: numbers of one width (written unsigned, a
// colour by its low four bits, or signed), or a text, HOT or MIS, whose length byte is its one
// lane.
enum class RunForm : std::uint8_t { kByte, kColour, kWord, kLong, kHot, kMis };

// Eight bytes of a record from `offset`, holding elements of one run on lanes of their width.
// `quiet` holds them at their left-out values and `care` has the bits that decide whether one
// is written: all of an element's, the low four of a colour's, a text's length byte, none of
// the other bytes'. The word's first element is element `shift` of its run; `ends_run` is set
// on the run's last word.
struct RecordWord {
  std::uint64_t quiet = 0;
  std::uint64_t care = 0;
  std::uint64_t tops = 0;    // the top bit of every lane
  std::uint64_t gather = 0;  // gathers the lanes' bottom bits into the top lane
  std::uint16_t offset = 0;
  std::uint8_t top_shift = 0;   // from a lane's top bit to its bottom bit
  std::uint8_t down_shift = 0;  // from the first element's bit in the top lane to bit 0
  std::uint8_t shift = 0;
  bool ends_run = false;
};

// Elements that follow one another in the table and in the record, of one row or of rows next
// to each other, with one form, at most 64: element `element` + i lies at `at` + i times the
// width. Their bytes are the plan's next `word_count` words, after the words of the runs before
// it. Bit i of `always` is set when element `element` + i is written whatever it holds.
struct Run {
  std::uint64_t always = 0;
  std::uint16_t element = 0;
  std::uint16_t at = 0;
  std::uint8_t word_count = 0;
  std::uint8_t count = 0;
  RunForm form = RunForm::kByte;
};

struct WrittenPlan {
  std::array<Run, kMaxElements> runs{};
  std::size_t run_count = 0;
  std::array<RecordWord, kMaxElements> words{};
  std::size_t word_count = 0;
};

constexpr WrittenPlan make_written_plan(std::span<const OptionRow> rows);

// Bit i set for each element i of the run of `word` that lies in the word, in the record
// `bytes`, and is away from its left-out value; for a text, when it is not empty. The runs'
// words follow one another in the plan: the elements of a run to write are those of its words
// and those written always. Inline: it is called for every word of every record.
inline std::uint64_t away_elements(const RecordWord& word, const std::uint8_t* bytes);

// The one loop over the runs of a record: calls visit(run, away) for each run of `plan` that has
// an element to write in the record `bytes`, in the plan's order, `away` having bit i set for
// element i of the run to write. written_elements() and the splitter's entry line writer both
// run it, so that the loop checked against the reference is the one the splitter ships.
// Inline: it runs for every record.
template <typename Visit>
inline void for_each_written_run(const WrittenPlan& plan, const std::uint8_t* bytes,
                                 Visit&& visit) {
  const Run* run = plan.runs.data();
  std::uint64_t away = 0;  // of the run whose words are being read
  const RecordWord* const end = plan.words.data() + plan.word_count;
  for (const RecordWord* word = plan.words.data(); word != end; ++word) {
    away |= away_elements(*word, bytes);
    if (!word->ends_run) {
      continue;
    }
    if (away |= run->always; away != 0) {
      visit(*run, away);
      away = 0;
    }
    ++run;
  }
}

// The elements of the record `bytes` whose token its entry line holds: every number element
// away from its left-out value (a colour by its low four bits), every one of a row without a
// left-out value and every text that is not empty; found run by run.
ElementSet written_elements(const WrittenPlan& plan, const std::uint8_t* bytes);

// The same, row by row and element by element.
ElementSet written_elements_reference(std::span<const OptionRow> rows, const std::uint8_t* bytes);

// ---- The runs and their words, built once from the rows.

// A value as an element of `width` holds it, in its low bytes.
constexpr std::uint64_t in_width(std::int32_t value, Width width) {
  const auto bits = static_cast<std::uint64_t>(static_cast<std::uint32_t>(value));
  return width == Width::kLong ? bits
                               : bits & ((std::uint64_t{1} << (8 * static_cast<int>(width))) - 1);
}

constexpr RunForm form_of(const OptionRow& row) {
  switch (row.kind) {
    case OptionKind::kHot:
      return RunForm::kHot;
    case OptionKind::kMis:
      return RunForm::kMis;
    default:
      break;
  }
  switch (row.width) {
    case Width::kByte:
      return row.low_nibble ? RunForm::kColour : RunForm::kByte;
    case Width::kWord:
      return RunForm::kWord;
    case Width::kLong:
      break;
  }
  return RunForm::kLong;
}

constexpr std::size_t width_of(const OptionRow& row) {
  return row.is_number() ? static_cast<std::size_t>(row.width) : 1;
}

// The top bit of every lane of `width` bytes, and the multiplier that gathers the lanes' bottom
// bits into the top lane.
constexpr std::uint64_t lane_tops(std::size_t width) {
  std::uint64_t tops = 0;
  for (std::size_t k = 0; k < 8 / width; ++k) {
    tops |= std::uint64_t{1} << (8 * width * (k + 1) - 1);
  }
  return tops;
}
constexpr std::uint64_t lane_gather(std::size_t width) {
  const std::size_t bits = 8 * width;
  std::uint64_t gather = 0;
  for (std::size_t k = 0; k < 8 / width; ++k) {
    gather |= std::uint64_t{1} << (64 - bits + k - k * bits);
  }
  return gather;
}

// Whether element `number` of `row`, at `at` in the record, follows the last one of `run`.
constexpr bool joins_run(const Run& run, const OptionRow& row, std::size_t number, std::size_t at) {
  const bool text = run.form == RunForm::kHot || run.form == RunForm::kMis;
  return !text && run.count < 64 && form_of(row) == run.form &&
         number == std::size_t{run.element} + run.count &&
         at == std::size_t{run.at} + run.count * width_of(row);
}

// Starts a word at element `number` of `row`, element `shift` of its run, at `at` in the
// record: its eight bytes start there or, near the record's end, as many lanes earlier as keep
// them in the record.
constexpr void start_word(RecordWord& word, const OptionRow& row, std::size_t shift,
                          std::size_t at) {
  const std::size_t width = width_of(row);
  const std::size_t past_end = at + 8 > kRecordSize ? at + 8 - kRecordSize : 0;
  const std::size_t lanes_back = (past_end + width - 1) / width;
  word.offset = static_cast<std::uint16_t>(at - lanes_back * width);
  word.tops = lane_tops(width);
  word.gather = lane_gather(width);
  word.top_shift = static_cast<std::uint8_t>(8 * width - 1);
  word.down_shift = static_cast<std::uint8_t>(64 - 8 * width + lanes_back);
  word.shift = static_cast<std::uint8_t>(shift);
}

// Adds element `number` of `row`, at `at` in the record, to the last run of `plan` or to a new
// one, and to the run's last word or to a new one.
constexpr void add_element(WrittenPlan& plan, const OptionRow& row, std::size_t number,
                           std::size_t at) {
  if (plan.run_count == 0 || !joins_run(plan.runs[plan.run_count - 1], row, number, at)) {
    Run& run = plan.runs[plan.run_count++];
    run.element = static_cast<std::uint16_t>(number);
    run.at = static_cast<std::uint16_t>(at);
    run.form = form_of(row);
  }
  Run& run = plan.runs[plan.run_count - 1];
  const std::size_t width = width_of(row);
  if (run.word_count == 0 || at + width > plan.words[plan.word_count - 1].offset + 8u) {
    if (run.word_count > 0) {
      plan.words[plan.word_count - 1].ends_run = false;
    }
    start_word(plan.words[plan.word_count++], row, run.count, at);
    plan.words[plan.word_count - 1].ends_run = true;
    ++run.word_count;
  }
  RecordWord& word = plan.words[plan.word_count - 1];
  const std::size_t shift = 8 * (at - word.offset);
  const std::uint64_t quiet = row.has_left_out ? in_width(row.left_out, row.width) : 0;
  const std::uint64_t care = row.low_nibble ? 15 : in_width(-1, row.width);
  if (!row.is_number()) {
    word.care = std::uint64_t{255} << shift;  // the length byte
  } else if (!row.has_left_out || (quiet & care) != quiet) {
    run.always |= std::uint64_t{1} << run.count;  // no value it holds is left out
  } else {
    word.quiet |= quiet << shift;
    word.care |= care << shift;
  }
  ++run.count;
}

constexpr WrittenPlan make_written_plan(std::span<const OptionRow> rows) {
  WrittenPlan plan;
  std::size_t number = 0;
  for (const OptionRow& row : rows) {
    const std::size_t width = row.is_number() ? static_cast<std::size_t>(row.width) : 0;
    for (std::size_t i = 0; i < row.count; ++i, ++number) {
      add_element(plan, row, number, row.offset + i * width);
    }
  }
  return plan;
}

// Bit k set for each lane k of `away` that is not zero from the word's first element on, the
// lanes being `word`'s. Adding the bits below a lane's top bit to all ones carries into the
// top bit unless they are all zero; multiplied by the gather, the bit at the bottom of lane k
// lands in the top lane's bit k, and no two products meet.
inline std::uint64_t nonzero_lanes(std::uint64_t away, const RecordWord& word) {
  const std::uint64_t top_bits = (((away & ~word.tops) + ~word.tops) | away) & word.tops;
  return (top_bits >> word.top_shift) * word.gather >> word.down_shift;
}

inline std::uint64_t away_elements(const RecordWord& word, const std::uint8_t* bytes) {
  const std::uint64_t held = get_le64(bytes + word.offset);  // byte k in bits 8k to 8k + 7
  // Most words of most records hold their elements' left-out values.
  if (const std::uint64_t away = (held ^ word.quiet) & word.care; away != 0) {
    return nonzero_lanes(away, word) << word.shift;
  }
  return 0;
}

}  // namespace menu
