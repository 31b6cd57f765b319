// The entry line reader: reads the option tokens of one command-file entry line into a record.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

#include "formats/diagnostics.h"
#include "formats/menu_record.h"
#include "formats/number.h"
#include "formats/option_table.h"
#include "joiner/value_reader.h"

namespace menu {

// `options` is the entry line after its function number; `record.function` is already set.
// Tokens the reader cannot use are reported as warnings and skipped; nothing here stops. Each
// warning, and each value stored otherwise than written, is said on standard error at its
// token's place: `origin` is where the first character of `options` stands.
void read_entry_line(std::string_view options, MenuRecord& record, const Place& origin = {});

// The same with the options of any table; the joiner's are kOptions.
template <const auto& kTable>
void read_entry_line_with(std::string_view options, MenuRecord& record);

// ---- How a token is read; read_entry_line_with below puts the steps together.
namespace entry_line {

inline constexpr std::size_t kNameLength = 3;

// The option name: the characters after the token's first one up to the first "=" of the
// option text, at most three, upper-cased. Padded with blanks for the tests by position.
struct Name {
  std::array<char, kNameLength> chars{' ', ' ', ' '};
  std::size_t length = 0;

  std::string_view view() const { return {chars.data(), length}; }
};

// One token of the option text, which runs from its first character to its first blank or
// the end of the text.
struct Token {
  std::size_t start;
  std::size_t value;  // where its value text starts: after its first "=", or at its start
  Name name;
};

inline char upper(char c) {
  return static_cast<unsigned char>(c - 'a') < 26 ? static_cast<char>(c - 'a' + 'A') : c;
}

// The position of the first character at or after `from` that is not a blank.
inline std::size_t skip_blanks(std::string_view text, std::size_t from) {
  while (from < text.size() && text[from] == ' ') {
    ++from;
  }
  return from;
}

// The token that starts at `start`, a character that is not a blank. Its name runs to the
// first "=" of the whole text, which lies past the token when the token has none; its value
// text is then the whole token.
inline Token token_at(std::string_view text, std::size_t start) {
  std::size_t equals = start;
  while (equals < text.size() && text[equals] != '=' && text[equals] != ' ') {
    ++equals;
  }
  Token token{start, start, {}};
  if (equals < text.size() && text[equals] == '=') {
    token.value = equals + 1;
  } else {
    equals = text.find('=', equals);
  }
  // No name when the text has no "=", or the "=" is the token's first or second character.
  if (equals != std::string_view::npos && equals >= start + 2) {
    token.name.length = std::min(equals - start - 1, kNameLength);
    for (std::size_t i = 0; i < token.name.length; ++i) {
      token.name.chars[i] = upper(text[start + 1 + i]);
    }
  }
  return token;
}

// The end of the token that holds `from`: its first blank at or after `from`, or the end of
// the text. The search for the next token starts after it.
inline std::size_t end_of_token(std::string_view text, std::size_t from) {
  while (from < text.size() && text[from] != ' ') {
    ++from;
  }
  return from;
}
inline std::size_t past(std::string_view text, std::size_t end) {
  return end == text.size() ? end : end + 1;
}
inline std::size_t after_token(std::string_view text, std::size_t from) {
  return past(text, end_of_token(text, from));
}

// ---- Diagnostics on standard error, at the place of a token in the option text.

// The element a row names in diagnostics: "SEC", or "N5" for element 5 of N.
struct Element {
  std::string_view row;
  std::int32_t index;  // 1-based; 0 for a field of one element
};

// The value text of `token` is not a number: after the value reader's warning, says what was
// stored instead.
void value_not_a_number(std::string_view text, const Token& token, Element element);
// A value stored as its low bits: says which.
void does_not_fit(std::string_view text, const Token& token, Element element, std::int32_t value,
                  std::int64_t most, std::int64_t stored);
// A name of more than three letters, read by its first three.
void long_name(std::string_view text, const Token& token);
// HOT or MIS whose token is not "/HOT=" or "/MIS=" and a value: five characters are removed
// whatever they are, and `stored` is what was kept.
void five_removed(std::string_view text, const Token& token, std::string_view row,
                  std::string_view stored);

// The number of a token's value text, read up to the blank that ends the token: the value
// reader's number, with its warning when that text is not one.
struct TokenValue {
  std::int32_t value;
  std::size_t next;  // where the search for the next token starts
};
inline TokenValue read_token_value(std::string_view text, const Token& token, Element element) {
  const FrontNumber number = read_front_number(text.substr(token.value));
  const std::size_t end = token.value + number.length;
  if (number.is_number && (end == text.size() || text[end] == ' ')) {
    return {number.value, past(text, end)};
  }
  // Not a number: the warning names the whole value text.
  const std::size_t value_end = end_of_token(text, end);
  if (const auto value = read_value(text.substr(token.value, value_end - token.value))) {
    return {*value, past(text, value_end)};
  }
  value_not_a_number(text, token, element);
  return {0, past(text, value_end)};
}

// The element a name selects, 1-based and in range or not: 1 for a whole name, the third
// character's digit for two letters and a digit (NF1), the number after the letter (N12). An
// index text that is not a number gives 0, after its warnings.
std::int32_t index_in(OptionKind kind, std::string_view row, std::string_view text,
                      const Token& token);

// "WARNING : <name> is not supported. Ignoring command.", and on standard error why: no name,
// no "/", a control character, a name read across a blank, or no such option.
void not_supported(std::string_view text, const Token& token);
// The same for an index out of its row's range.
void index_out_of_range(OptionKind kind, std::string_view row, std::size_t count,
                        std::string_view text, const Token& token);

// HOT and MIS take their text from the token's start on, past its first five characters
// whatever they are ("/HOT=" and "/MIS=" as the splitter writes them). `rest` runs from the
// token's start to the end of the text.
struct HotKey {
  char key;
  bool present;      // false for '/HOT=' with nothing after it: HOT is left empty
  std::size_t read;  // where in `rest` the search for the next token starts
};
// One character, upper-cased, or "#" and the number of its code.
HotKey hot_key(std::string_view text, const Token& token);
// The rest of the text, blanks included.
std::string_view mis_text(std::string_view rest);

// One option token read into its row's field; returns where the search for the next token
// starts. A number is stored as the low 8, 16 or 32 bits its element takes.
template <typename Row>
std::size_t read_option(const Row& row, std::string_view text, const Token& token,
                        MenuRecord& record) {
  using Field = typename Row::Element;
  // The name's "=" is not the fifth character of the token: a name of more than three letters,
  // or one read on past the token's end.
  const bool long_token = token.value != token.start + kNameLength + 2;
  const bool long_name_read = token.value > token.start + kNameLength + 2;
  if constexpr (std::is_integral_v<Field>) {
    const std::int32_t index = index_in(row.kind, row.name, text, token);
    if (index < 1 || index > static_cast<std::int32_t>(Row::count)) {
      index_out_of_range(row.kind, row.name, Row::count, text, token);
      return after_token(text, token.start);
    }
    if (long_name_read) {
      long_name(text, token);
    }
    const Element element{row.name, Row::count > 1 ? index : 0};
    const TokenValue value = read_token_value(text, token, element);
    const auto stored = static_cast<Field>(value.value);
    row.element(record, static_cast<std::size_t>(index - 1)) = stored;
    if constexpr (!std::is_same_v<Field, std::int32_t>) {
      // Negative values are above the largest as unsigned 32 bits: one test for both ends.
      if (static_cast<std::uint32_t>(value.value) > std::numeric_limits<Field>::max()) {
        does_not_fit(text, token, element, value.value, std::numeric_limits<Field>::max(), stored);
      }
    }
    return value.next;
  } else if (record.function != 0) {
    // Accepted without a function too, but stored only with one.
    const std::string_view rest = text.substr(token.start);
    auto& field = row.element(record, 0);
    if (row.kind == OptionKind::kMis) {
      field.assign(mis_text(rest));
      if (long_token) {
        five_removed(text, token, row.name, field.view());
      }
      return text.size();
    }
    const HotKey hot = hot_key(text, token);
    field.assign({&hot.key, hot.present ? 1u : 0u});
    if (long_token) {
      five_removed(text, token, row.name, field.view());
    }
    return token.start + hot.read;
  }
  return after_token(text, token.start);
}

// The letters of a row's name that a token's name must have, blank-padded as a Name is: all
// three of a whole name (SEC), two of a prefix that takes every name it starts (NF), one of a
// letter that takes the rest of its names with an index (N).
template <typename Row>
constexpr bool takes(const Row& row, const Name& name) {
  return std::string_view(name.chars.data(), row.name.size()) == row.name;
}

inline constexpr std::size_t kNotRead = std::string_view::npos;

// The rows under one first letter, in table order: the first whose name the token's name
// has reads the token. Returns where the search for the next token starts, or kNotRead.
template <const auto& kTable, char kLetter>
std::size_t read_under_letter(std::string_view text, const Token& token, MenuRecord& record) {
  std::size_t next = kNotRead;
  const auto row_reads = [&]<std::size_t I>() {
    constexpr const auto& row = kRow<kTable, I>;
    if constexpr (row.name.front() == kLetter) {
      if (takes(row, token.name)) {
        next = read_option(row, text, token, record);
        return true;
      }
    }
    return false;
  };
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    static_cast<void>((row_reads.template operator()<I>() || ...));
  }
  (std::make_index_sequence<kRowCount<kTable>>{});
  return next;
}

// One token read by the rows under its name's first letter, reached by one jump; returns
// where the search for the next token starts. A name no row takes is not supported.
template <const auto& kTable>
std::size_t read_token(std::string_view text, const Token& token, MenuRecord& record) {
  std::size_t next = kNotRead;
  const auto letter =
      static_cast<std::size_t>(static_cast<unsigned char>(token.name.chars[0] - 'A'));
  [&]<std::size_t... L>(std::index_sequence<L...>) {
    static_cast<void>(
        ((letter == L &&
          (next = read_under_letter<kTable, static_cast<char>('A' + L)>(text, token, record),
           true)) ||
         ...));
  }
  (std::make_index_sequence<26>{});
  if (next == kNotRead) {
    not_supported(text, token);
    next = after_token(text, token.start);
  }
  return next;
}

}  // namespace entry_line

// For each token: skip the blanks before it, take its name up to the first "=", and let the
// rows under the name's first letter read index and value into their field. Flattened, so
// that every row's reading is part of the one loop and a token costs no call.
template <const auto& kTable>
[[gnu::flatten]] void read_entry_line_with(std::string_view options, MenuRecord& record) {
  using namespace entry_line;
  for (std::size_t at = skip_blanks(options, 0); at < options.size();
       at = skip_blanks(options, at)) {
    at = read_token<kTable>(options, token_at(options, at), record);
  }
}

}  // namespace menu
