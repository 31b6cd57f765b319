// Writing the option tokens of an entry record.
#include "splitter/entry_line_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace menu {
namespace {

// One entry line, composed in memory and handed to the file in one write. The longest line,
// every field away from its default and a full MIS, is 1,119 characters.
class Line {
 public:
  void add(std::string_view s) {
    std::memcpy(end_, s.data(), s.size());
    end_ += s.size();
  }
  void add(char c) { *end_++ = c; }
  // Decimal, written in place from its last digit back.
  void add_number(std::uint32_t value) {
    std::size_t digits = 1;
    for (std::uint32_t rest = value; rest >= 10; rest /= 10) {
      ++digits;
    }
    end_ += digits;
    char* digit = end_;
    do {
      *--digit = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
  }
  void add_signed(std::int32_t value) {
    if (value < 0) {
      add('-');
    }
    add_number(value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value));
  }
  std::string_view view() const {
    return {chars_.data(), static_cast<std::size_t>(end_ - chars_.data())};
  }

 private:
  std::array<char, 1280> chars_;
  char* end_ = chars_.data();
};

const MenuRecord kReset;  // the defaults each element is compared with

// A hot key written as itself would not come back: control and high codes, '#' (the start of
// the "#" form) and a..z (the joiner upper-cases them) are written as "#" and the code.
bool hot_needs_code(std::uint8_t c) {
  return c < 32 || c == '#' || (c >= 'a' && c <= 'z') || c >= 127;
}

// " /SEC=10"; bytes and words are written unsigned, longs signed.
void add_token(Line& line, std::string_view name, std::uint32_t value) {
  line.add(name);
  line.add_number(value);
}

void add_long(Line& line, std::string_view name, std::int32_t value) {
  if (value == 0) {
    return;
  }
  line.add(name);
  // '-2147483648' is out of the joiner's decimal range; the hexadecimal form is not.
  if (value == std::numeric_limits<std::int32_t>::min()) {
    line.add("$80000000");
  } else {
    line.add_signed(value);
  }
}

template <typename T>
void add_unless(Line& line, std::string_view name, T value, T left_out) {
  if (value != left_out) {
    add_token(line, name, value);
  }
}

// " /N5=3": a token for each element away from its default. Most records have none, so the
// elements are compared with the reset record's eight at a time before one by one.
template <typename T, std::size_t n>
void add_elements(Line& line, std::string_view prefix, const std::array<T, n>& values,
                  const std::array<T, n>& reset) {
  constexpr std::size_t kGroup = 8;
  for (std::size_t first = 0; first < n; first += kGroup) {
    const std::size_t last = std::min(first + kGroup, n);
    if (std::memcmp(&values[first], &reset[first], (last - first) * sizeof(T)) == 0) {
      continue;
    }
    for (std::size_t i = first; i < last; ++i) {
      if (values[i] != reset[i]) {
        line.add(prefix);
        line.add_number(static_cast<std::uint32_t>(i + 1));
        line.add('=');
        line.add_number(values[i]);
      }
    }
  }
}

void add_hot(Line& line, const MenuRecord& record) {
  if (record.HOT.empty()) {
    return;
  }
  const auto c = static_cast<std::uint8_t>(record.HOT[0]);
  if (hot_needs_code(c)) {
    add_token(line, " /HOT=#", c);
  } else {
    line.add(" /HOT=");
    line.add(static_cast<char>(c));
  }
}

}  // namespace

// Straight-line, in the option table's order.
void write_entry_line(TextWriter& command, const MenuRecord& record) {
  Line line;
  line.add_number(record.function);
  add_unless<std::uint16_t>(line, " /SEC=", record.SEC, 0);
  add_unless<std::uint16_t>(line, " /MSC=", record.MSC, 0);
  add_elements(line, " /NF", record.NF, kReset.NF);
  add_elements(line, " /FL", record.FL, kReset.FL);
  add_unless<std::uint16_t>(line, " /TLF=", record.TLF, 0);
  add_unless<std::uint16_t>(line, " /TUS=", record.TUS, 0);
  add_unless<std::uint8_t>(line, " /AGE=", record.AGE, 0);
  add_unless<std::uint8_t>(line, " /TER=", record.TER, 0);
  add_long(line, " /SPE=", record.SPE);
  add_long(line, " /MSP=", record.MSP);
  add_long(line, " /CRE=", record.CRE);
  add_long(line, " /COS=", record.COS);
  add_long(line, " /MNC=", record.MNC);
  add_elements(line, " /N", record.N, kReset.N);
  add_elements(line, " /G", record.G, kReset.G);
  add_elements(line, " /ST", record.ST, kReset.ST);
  add_elements(line, " /ET", record.ET, kReset.ET);
  // Entry lines carry only the colours' low four bits. FGC is always written: left out, it
  // would join as 7. A BGC whose low bits are 0 is left out like BGC 0: '/BGC=0' would join
  // to the same byte, but split again it would vanish.
  add_token(line, " /FGC=", record.FGC & 15u);
  add_unless(line, " /BGC=", record.BGC & 15u, 0u);
  // HOT and MIS mean something only with a function.
  if (record.function != 0) {
    add_hot(line, record);
    if (!record.MIS.empty()) {
      line.add(" /MIS=");
      line.add(record.MIS.view());
    }
  }
  command.write_line(line.view());
}

}  // namespace menu
