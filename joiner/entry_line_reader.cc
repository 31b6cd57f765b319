// Reading option tokens ('/SEC=10', '/N5=3', '/HOT=#27', '/MIS=rest of line') into a record.
#include "joiner/entry_line_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "formats/console.h"
#include "formats/option_table.h"
#include "joiner/value_reader.h"

namespace menu {
namespace {

constexpr std::size_t kNameLength = 3;
constexpr std::size_t kPrefixRemoved = 5;  // "/HOT=" and "/MIS=" as the splitter writes them

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The option name: the characters after the token's first one up to the first "=" of the
// whole option text (at `equals`), at most three, upper-cased and padded with blanks.
struct OptionName {
  char padded[kNameLength] = {' ', ' ', ' '};
  std::size_t length = 0;

  OptionName(std::string_view options, std::size_t equals) {
    if (equals == std::string_view::npos || equals < 2) {
      return;
    }
    length = std::min(equals - 1, kNameLength);
    std::transform(options.begin() + 1, options.begin() + 1 + static_cast<long>(length), padded,
                   upper);
  }
  std::string_view as_read() const { return {padded, length}; }
  std::string_view as_padded() const { return {padded, kNameLength}; }
};

void not_supported(const OptionName& name) {
  say("WARNING : ", name.as_read(), " is not supported. Ignoring command.");
}

void read_hot(std::string_view& options, MenuRecord& record) {
  options.remove_prefix(std::min(kPrefixRemoved, options.size()));
  if (!options.empty() && options.front() == '#') {
    options.remove_prefix(1);
    const char code = static_cast<char>(low8(read_value(options)));
    record.HOT.assign({&code, 1});
  } else if (options.empty()) {
    record.HOT.clear();  // '/HOT=' with nothing after it
  } else {
    const char c = upper(options.front());
    record.HOT.assign({&c, 1});
  }
}

void read_mis(std::string_view& options, MenuRecord& record) {
  options.remove_prefix(std::min(kPrefixRemoved, options.size()));
  record.MIS.assign(options);
  options = {};
}

// The rows of the option table under each first letter, in table order: a name is compared
// only with the rows of its own letter.
struct LetterRows {
  std::size_t count = 0;
  std::array<std::uint8_t, 4> row{};  // M has the most: MSC, MSP, MNC, MIS
};

constexpr std::array<LetterRows, 26> kRowsByLetter = [] {
  std::array<LetterRows, 26> by_letter{};
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    LetterRows& rows = by_letter[static_cast<std::size_t>(kOptions[i].name.front() - 'A')];
    rows.row[rows.count++] = static_cast<std::uint8_t>(i);
  }
  return by_letter;
}();

// Finds the option a name stands for, as a branch on the name's first letter would: the table's
// names are distinct, a two-letter prefix (NF, FL, ST, ET) claims every name that starts with
// it, and a one-letter row (N, G) takes the rest of its letter, reading the index first.
// Acts on the option, or warns that it is not supported. A number option takes `value`, the
// token's value text. HOT and MIS read their text from `options` themselves and leave it where
// the search for the next token starts: then the result is true.
bool act_on(const OptionName& name, std::string_view value, std::string_view& options,
            MenuRecord& record) {
  const std::string_view padded = name.as_padded();
  if (padded.front() < 'A' || padded.front() > 'Z') {
    not_supported(name);
    return false;
  }
  const LetterRows& rows = kRowsByLetter[static_cast<std::size_t>(padded.front() - 'A')];
  for (std::size_t r = 0; r < rows.count; ++r) {
    const Option& option = kOptions[rows.row[r]];
    std::size_t index = 0;
    switch (option.kind) {
      case OptionKind::kScalar:
      case OptionKind::kHot:
      case OptionKind::kMis:
        if (padded != option.name) {
          continue;
        }
        break;
      case OptionKind::kDigitIndexed:
        if (padded[1] != option.name[1]) {
          continue;
        }
        if (padded[2] < '1' || padded[2] > '0' + option.count) {
          not_supported(name);
          return false;
        }
        index = static_cast<std::size_t>(padded[2] - '1');
        break;
      case OptionKind::kNumberIndexed: {
        const std::int32_t i = read_value(name.as_read().substr(1));
        if (i < 1 || i > option.count) {
          not_supported(name);
          return false;
        }
        index = static_cast<std::size_t>(i - 1);
        break;
      }
    }
    // HOT and MIS are accepted without a function, but only stored with one.
    if (option.kind == OptionKind::kHot || option.kind == OptionKind::kMis) {
      if (record.function == 0) {
        return false;
      }
      option.kind == OptionKind::kHot ? read_hot(options, record) : read_mis(options, record);
      return true;
    }
    option.set(record, index, value_of(value));
    return false;
  }
  not_supported(name);
  return false;
}

}  // namespace

void read_entry_line(std::string_view options, MenuRecord& record) {
  while (!options.empty()) {
    while (!options.empty() && options.front() == ' ') {
      options.remove_prefix(1);
    }
    if (options.empty()) {
      return;
    }
    // One pass over the token finds its end and its first "=". The name ends at the first "="
    // of the whole text, which may lie past the token; the value text is the token's part
    // after its own first "=", or the whole token.
    const char* const text = options.data();
    const std::size_t size = options.size();
    std::size_t equals = 0;
    while (equals < size && text[equals] != '=' && text[equals] != ' ') {
      ++equals;
    }
    std::size_t end = equals;
    while (end < size && text[end] != ' ') {
      ++end;
    }
    const std::string_view token = options.substr(0, end);
    std::string_view value = token;
    if (equals < end) {
      value.remove_prefix(equals + 1);
    } else {
      equals = options.find('=', end);
    }
    if (act_on(OptionName(options, equals), value, options, record)) {
      if (!drop_front_token(options)) {
        options = {};
      }
    } else {
      options.remove_prefix(std::min(end + 1, options.size()));
    }
  }
}

}  // namespace menu
