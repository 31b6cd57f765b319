// Fuzz target: the entry line reader against a reading of its own, token by token.
//
// Input: bytes that choose an entry line: the function number, then tokens of every form the
// reader takes: any first character, names of every option in any case and longer than three
// letters, indexes in and out of range, with leading zeros, signs and "$", unknown names and
// names of fewer than three letters, values in decimal with leading zeros and signs, in "$"
// hexadecimal, out of range and not numbers at all, hot keys as a character, a blank, "#" and
// a number or nothing, and a MIS text last; one to three blanks between tokens.
//
// Property: read_entry_line gives exactly the record's bytes and the warnings that the rules
// give, worked out here from each token as it was made, each name's row found by comparing the
// rows' names with the whole name, its first two letters and its first letter in turn; and
// the name table gives for the input's first three bytes the row that a reading of the rows
// character by character gives.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/menu_record.h"
#include "fuzz/fuzz_io.h"
#include "fuzz/reference_number.h"
#include "joiner/entry_line_reader.h"
#include "tests/option_rows.h"

namespace {

class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t pick(std::size_t n) { return at_ < size_ ? data_[at_++] % n : 0; }
  bool left() const { return at_ < size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// What the reader must do: the record and the console lines.
struct Expected {
  menu::RecordBytes record = menu::kResetRecord;
  std::string console;

  std::int32_t value(std::string_view value_text) {
    if (const auto v = menu_fuzz::reference_number(value_text)) {
      return *v;
    }
    console += "WARNING : " + std::string(value_text) + " is not a number. Value 0 used.\n";
    return 0;
  }
  void not_supported(std::string_view name) {
    console += "WARNING : " + std::string(name) + " is not supported. Ignoring command.\n";
  }
};

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return u;
}

// The row named `name` exactly, of kind `kind`; nullptr when none is.
const menu::OptionRow* row_named(std::string_view name, menu::OptionKind kind) {
  for (const menu::OptionRow& row : menu::kOptions) {
    if (row.name == name && row.kind == kind) {
      return &row;
    }
  }
  return nullptr;
}

// The names drawn: every option table row's, so that a row added there is fuzzed, then names
// no option has.
constexpr std::string_view kNotNames[] = {"XYZ", "SE", "E", "", "Q"};
constexpr auto kNames = [] {
  std::array<std::string_view, std::size(menu::kOptions) + std::size(kNotNames)> names{};
  std::size_t n = 0;
  for (const menu::OptionRow& row : menu::kOptions) {
    names[n++] = row.name;
  }
  for (const std::string_view name : kNotNames) {
    names[n++] = name;
  }
  return names;
}();
constexpr std::string_view kIndexes[] = {"1",  "4",  "5",   "7",   "8",  "9",  "0", "10", "32",
                                         "33", "07", "001", "$1F", "-1", "+2", "A", "$",  "99"};
constexpr std::string_view kValues[] = {
    "0",    "1",   "255",       "256",       "65535",      "-1",         "+7",          "$1F",
    "-$10", "$ff", "$FFFFFFFF", "$80000000", "2147483647", "2147483648", "-2147483648", "0000012",
    "",     "abc", "12a",       "$",         "-",          "1=2",        "$100000000",  "x"};

// The name as written: an option's name in any case, maybe with an index, maybe longer.
std::string name_text(Choices& c) {
  std::string name(kNames[c.pick(std::size(kNames))]);
  if (name.size() < 3 && !name.empty() && c.pick(4) != 0) {
    name += kIndexes[c.pick(std::size(kIndexes))];
  }
  if (c.pick(6) == 0) {
    name += "URITY";
  }
  for (char& ch : name) {
    if (ch >= 'A' && ch <= 'Z' && c.pick(3) == 0) {
      ch = static_cast<char>(ch - 'A' + 'a');
    }
  }
  return name;
}

// One numeric token, read by the rules into `e`.
void expect_number_token(Expected& e, const std::string& name_written, std::string_view value) {
  const std::string name = upper(std::string_view(name_written).substr(0, 3));
  if (name.empty()) {
    e.not_supported(name);
    return;
  }
  // The whole name, else its first two letters and an index digit, else its first letter and
  // an index number.
  std::int32_t index = 1;
  const menu::OptionRow* row = row_named(name, menu::OptionKind::kScalar);
  if (row == nullptr) {
    row = row_named(name.substr(0, 2), menu::OptionKind::kDigitIndexed);
    index = name.size() == 3 && name[2] >= '0' && name[2] <= '9' ? name[2] - '0' : 0;
  }
  if (row == nullptr) {
    row = row_named(name.substr(0, 1), menu::OptionKind::kNumberIndexed);
    index = row == nullptr ? 0 : e.value(name.substr(1));
  }
  if (row == nullptr || index < 1 || index > static_cast<std::int32_t>(row->count)) {
    e.not_supported(name);
    return;
  }
  // The low bits its element takes.
  menu::store_element(e.record, *row, static_cast<std::size_t>(index - 1), e.value(value));
}

// HOT's or MIS's text stored as its field takes it.
void store_text(Expected& e, menu::OptionKind kind, std::string_view text) {
  const menu::OptionRow& row = *row_named(kind == menu::OptionKind::kHot ? "HOT" : "MIS", kind);
  menu::store_text(e.record.data() + row.offset, row.capacity, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = (menu_fuzz::start_harness(), true);
  static_cast<void>(started);
  // The name table against the name read character by character, for the input's first
  // three bytes taken as a name.
  if (size >= 3) {
    const char name[3] = {static_cast<char>(data[0]), static_cast<char>(data[1]),
                          static_cast<char>(data[2])};
    if (menu::kOptionTable.row_of[menu::name_index(name[0], name[1], name[2])] !=
        menu::test_rows::row_by_letters(menu::kOptions, name)) {
      __builtin_trap();
    }
  }
  Choices c(data, size);
  Expected e;
  const std::uint8_t function = c.pick(3) == 0 ? 0 : static_cast<std::uint8_t>(c.pick(256));
  e.record[menu::offset::function] = function;
  menu::RecordBytes record = menu::kResetRecord;
  record[menu::offset::function] = function;
  std::string line;
  std::optional<std::size_t> mis_start;
  const auto blanks = [&] { line += std::string(1 + c.pick(3), ' '); };
  for (int tokens = 0; tokens < 12 && c.left(); ++tokens) {
    blanks();
    const std::size_t start = line.size();
    char first = static_cast<char>(c.pick(256));
    if (first == ' ' || c.pick(2) == 0) {
      first = '/';
    }
    line += first;
    const std::string name = name_text(c);
    const std::string upper_name = upper(std::string_view(name).substr(0, 3));
    // A first character "=" leaves the name empty: the name ends at the text's first "=".
    const std::string read_name = first == '=' ? std::string() : name;
    line += name + "=";
    if (upper_name == "MIS" && first != '=') {
      // The rest of the line; without a function its words would be further tokens, so then
      // it has none.
      std::string text;
      for (std::size_t n = c.pick(150); n > 0; --n) {
        const char ch = static_cast<char>(c.pick(96) + ' ');
        text += function == 0 && (ch == ' ' || ch == '=') ? 'm' : ch;
      }
      line += text;
      mis_start = start;
      break;
    }
    if (upper_name == "HOT" && first != '=') {
      const std::string_view forms[] = {"x", "q", "#27", "#$ff", "#x", "#", "", "1", "#a=5"};
      line += forms[c.pick(std::size(forms))];
      if (function != 0) {
        // Five characters go; then "#" and a number, or one character upper-cased. An empty
        // hot key takes the blank after it, which is then not read again.
        std::string rest = line.substr(start + 5);
        if (rest.empty()) {
          rest = " ";
          line += ' ';
        }
        if (rest[0] == '#') {
          std::string_view v = std::string_view(rest).substr(1);
          if (const std::size_t eq = v.find('='); eq != std::string_view::npos) {
            v.remove_prefix(eq + 1);
          }
          const char code = static_cast<char>(e.value(v));
          store_text(e, menu::OptionKind::kHot, {&code, 1});
        } else {
          const char key = upper(rest.substr(0, 1))[0];
          store_text(e, menu::OptionKind::kHot, {&key, 1});
        }
      }
      continue;
    }
    const std::string_view value = kValues[c.pick(std::size(kValues))];
    line += value;
    expect_number_token(e, read_name, value);
  }
  if (c.pick(2) == 0) {
    line += "  ";
  }
  if (mis_start && function != 0) {
    store_text(e, menu::OptionKind::kMis, std::string_view(line).substr(*mis_start + 5));
  }
  menu::KeptLines kept;
  menu::read_entry_line(line, record, kept);
  const std::string console = kept.of(menu::Stream::kOut);
  // Each line on standard output is followed by its warning on standard error.
  for (std::size_t i = 0; i < kept.lines.size(); ++i) {
    FUZZ_CHECK(kept.lines[i].stream == menu::Stream::kErr ||
               (i + 1 < kept.lines.size() && kept.lines[i + 1].stream == menu::Stream::kErr));
  }
  if (!(record == e.record) || console != e.console) {
    std::fprintf(stderr, "line '%s'\nprinted:\n%sexpected:\n%s", line.c_str(), console.c_str(),
                 e.console.c_str());
  }
  FUZZ_CHECK(console == e.console);
  FUZZ_CHECK(record == e.record);
  return 0;
}
