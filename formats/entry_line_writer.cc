// Writing the option tokens of an entry record from the record's bytes, run by run of the option
// table's elements (written_elements.h). The line is made in place: each step writes at `out` and
// returns the end of what it wrote; a step may write up to eight bytes past its end, which what
// follows overwrites (the line's room counts them).
#include "formats/entry_line_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "formats/little_endian.h"

namespace menu {
namespace entry_line_writer {
namespace {

// "0" .. "999": the text of every number below 1000, a byte's among them, and its length. It is
// written by one four-byte copy; the length byte lands past the digits, where what follows
// overwrites it.
struct ShortText {
  std::array<char, 3> chars;
  std::uint8_t size;
};
static_assert(sizeof(ShortText) == 4);
constexpr std::array<ShortText, 1000> kShortText = [] {
  std::array<ShortText, 1000> text{};
  for (std::size_t v = 0; v < text.size(); ++v) {
    ShortText& t = text[v];
    if (v >= 100) {
      t.chars[t.size++] = static_cast<char>('0' + v / 100);
    }
    if (v >= 10) {
      t.chars[t.size++] = static_cast<char>('0' + v / 10 % 10);
    }
    t.chars[t.size++] = static_cast<char>('0' + v % 10);
  }
  return text;
}();

// "000" .. "999": three digits of a longer number, each in four bytes for one copy.
constexpr std::array<std::array<char, 4>, 1000> kThreeDigits = [] {
  std::array<std::array<char, 4>, 1000> digits{};
  for (std::size_t v = 0; v < digits.size(); ++v) {
    digits[v] = {static_cast<char>('0' + v / 100), static_cast<char>('0' + v / 10 % 10),
                 static_cast<char>('0' + v % 10), '\0'};
  }
  return digits;
}();

char* put_short(char* out, std::uint32_t value) {
  std::memcpy(out, &kShortText[value], sizeof(ShortText));
  return out + kShortText[value].size;
}
char* put_three(char* out, std::uint32_t value) {
  std::memcpy(out, kThreeDigits[value].data(), 4);
  return out + 3;
}

// Decimal, three digits at a time: the leading ones as they are, the others with their zeros.
char* put_long_decimal(char* out, std::uint32_t value) {
  if (value < 1000000) {
    return put_three(put_short(out, value / 1000), value % 1000);
  }
  if (value < 1000000000) {
    out = put_short(out, value / 1000000);
  } else {
    out = put_three(put_short(out, value / 1000000000), value / 1000000 % 1000);
  }
  return put_three(put_three(out, value / 1000 % 1000), value % 1000);
}

inline char* put_decimal(char* out, std::uint32_t value) {
  return value < 1000 ? put_short(out, value) : put_long_decimal(out, value);
}

char* put(char* out, char c) {
  *out = c;
  return out + 1;
}

// A long's value: '-2147483648' is out of the joiner's decimal range; the hexadecimal form is
// not.
char* put_signed(char* out, std::int32_t value) {
  if (value == std::numeric_limits<std::int32_t>::min()) {
    std::memcpy(out, "$80000000", 9);
    return out + 9;
  }
  if (value < 0) {
    return put_decimal(put(out, '-'), 0u - static_cast<std::uint32_t>(value));
  }
  return put_decimal(out, static_cast<std::uint32_t>(value));
}

// A hot key written as itself would not come back: control and high codes, '#' (the start of
// the "#" form) and a..z (the joiner upper-cases them) are written as "#" and the code.
bool hot_needs_code(std::uint8_t c) {
  return c < 32 || c == '#' || (c >= 'a' && c <= 'z') || c >= 127;
}

char* put_prefix(char* out, const WrittenPrefix& prefix) {
  std::memcpy(out, &prefix, sizeof prefix);
  return out + prefix.size;
}

// The tokens of the elements `away` of a run (bit i: element i, at `at` + i times its width),
// one loop for each width: bytes (of which `bits` are written: a colour's low four), words and
// longs.
char* put_bytes(char* out, const WrittenPrefix* prefixes, std::uint64_t away,
                const std::uint8_t* at, std::uint8_t bits) {
  for (; away != 0; away &= away - 1) {
    const auto i = static_cast<std::size_t>(std::countr_zero(away));
    out = put_short(put_prefix(out, prefixes[i]), at[i] & bits);
  }
  return out;
}
char* put_words(char* out, const WrittenPrefix* prefixes, std::uint64_t away,
                const std::uint8_t* at) {
  for (; away != 0; away &= away - 1) {
    const auto i = static_cast<std::size_t>(std::countr_zero(away));
    out = put_decimal(put_prefix(out, prefixes[i]), get_le16(at + 2 * i));
  }
  return out;
}
char* put_longs(char* out, const WrittenPrefix* prefixes, std::uint64_t away,
                const std::uint8_t* at) {
  for (; away != 0; away &= away - 1) {
    const auto i = static_cast<std::size_t>(std::countr_zero(away));
    out = put_signed(put_prefix(out, prefixes[i]), get_le32(at + 4 * i));
  }
  return out;
}

// HOT's token: a hot key that would not come back as itself is written as "#" and its code.
char* put_hot(char* out, const WrittenPrefix& prefix, const std::uint8_t* field) {
  out = put_prefix(out, prefix);
  const std::uint8_t c = field[1];
  if (hot_needs_code(c)) {
    return put_short(put(out, '#'), c);
  }
  return put(out, static_cast<char>(c));
}

// MIS's token. A length byte above the capacity is taken as the capacity, as in reading the
// record. All the capacity's characters are copied at once (the line's room counts them); the
// token ends after the length.
static_assert(offset::MIS + 1 + kTextCapacity <= kRecordSize);
char* put_mis(char* out, const WrittenPrefix& prefix, const std::uint8_t* field) {
  out = put_prefix(out, prefix);
  std::memcpy(out, field + 1, kTextCapacity);
  return out + std::min<std::size_t>(field[0], kTextCapacity);
}

// The tokens of the elements `away` of `run` (bit i: element i) of the record `bytes`. HOT
// and MIS are written only with a function.
char* put_run(char* out, const EntryLinePlan& plan, const Run& run, std::uint64_t away,
              const std::uint8_t* bytes) {
  const WrittenPrefix* prefixes = &plan.prefixes[run.element];
  const std::uint8_t* at = bytes + run.at;
  switch (run.form) {
    case RunForm::kByte:
      return put_bytes(out, prefixes, away, at, 255);
    case RunForm::kColour:
      return put_bytes(out, prefixes, away, at, 15);
    case RunForm::kWord:
      return put_words(out, prefixes, away, at);
    case RunForm::kLong:
      return put_longs(out, prefixes, away, at);
    case RunForm::kHot:
      return bytes[offset::function] != 0 ? put_hot(out, prefixes[0], at) : out;
    case RunForm::kMis:
      break;
  }
  return bytes[offset::function] != 0 ? put_mis(out, prefixes[0], at) : out;
}

// The function number and the token of every element the record's line holds, run by run in
// the table's order.
char* put_entry_line(const EntryLinePlan& plan, char* out, const std::uint8_t* bytes) {
  out = put_short(out, bytes[offset::function]);
  for_each_written_run(plan.written, bytes, [&](const Run& run, std::uint64_t away) {
    out = put_run(out, plan, run, away, bytes);
  });
  return out;
}

}  // namespace
}  // namespace entry_line_writer

void write_entry_line_with(const EntryLinePlan& plan, TextWriter& command,
                           const std::uint8_t* record) {
  // The characters at the line's end that may be above 127 or a Ctrl-Z: MIS's, when it is
  // written last.
  std::size_t open = kLongestEntryLine;
  if (plan.last_mis != 0) {
    open = record[offset::function] != 0
               ? std::min<std::size_t>(record[plan.last_mis], kTextCapacity)
               : 0;
  }
  command.compose_line<kLongestEntryLine>(
      [&plan, record](char* line) { return entry_line_writer::put_entry_line(plan, line, record); },
      open);
}

namespace {
constexpr EntryLinePlan kEntryLinePlan = make_entry_line_plan(kOptionTable);
}  // namespace

void write_entry_line(TextWriter& command, const std::uint8_t* record) {
  write_entry_line_with(kEntryLinePlan, command, record);
}

char* compose_entry_line(char* line, const std::uint8_t* record) {
  return entry_line_writer::put_entry_line(kEntryLinePlan, line, record);
}

}  // namespace menu
