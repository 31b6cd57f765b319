// Reading option tokens ('/SEC=10', '/N5=3', '/HOT=#27', '/MIS=rest of line') into a record:
// one loop over the tokens; the option table's rows say what each name fills.
#include "joiner/entry_line_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/little_endian.h"
#include "formats/number.h"
#include "joiner/value_reader.h"
#include "joiner/word_scan.h"

namespace menu {
namespace entry_line_reader {
namespace {

constexpr std::size_t kNameLength = 3;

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

char upper(char c) {
  return static_cast<unsigned char>(c - 'a') < 26 ? static_cast<char>(c - 'a' + 'A') : c;
}

// The position of the first character at or after `from` that is not a blank.
std::size_t skip_blanks(std::string_view text, std::size_t from) {
  while (from < text.size() && text[from] == ' ') {
    ++from;
  }
  return from;
}

// The first "=" or blank at or after `from`, or the end of the text.
std::size_t name_end(std::string_view text, std::size_t from) {
  for (; text.size() - from >= 8; from += 8) {
    const unsigned k = word_scan::name_end(word_scan::load(text.data() + from));
    if (k < 8) {
      return from + k;
    }
  }
  while (from < text.size() && text[from] != '=' && text[from] != ' ') {
    ++from;
  }
  return from;
}

// The token that starts at `start`, a character that is not a blank. Its name runs to the
// first "=" of the whole text, which lies past the token when the token has none; its value
// text is then the whole token.
Token token_at(std::string_view text, std::size_t start) {
  std::size_t equals = name_end(text, start);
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
std::size_t end_of_token(std::string_view text, std::size_t from) {
  while (from < text.size() && text[from] != ' ') {
    ++from;
  }
  return from;
}
std::size_t past(std::string_view text, std::size_t end) {
  return end == text.size() ? end : end + 1;
}
std::size_t after_token(std::string_view text, std::size_t from) {
  return past(text, end_of_token(text, from));
}

// The element a row names in diagnostics: "SEC", or "N5" for element 5 of N.
struct Element {
  std::string_view row;
  std::int32_t index;  // 1-based; 0 for a field of one element
};

void value_not_a_number(std::string_view text, const Token& token, Element element,
                        Reporter& report);

Element element_of(const OptionRow& row, std::int32_t index) {
  return {row.name, row.count > 1 ? index : 0};
}

// The number of a token's value text, read up to the blank that ends the token, with its
// warnings when that text is not one.
struct TokenValue {
  std::int32_t value;
  std::size_t next;  // where the search for the next token starts
};
TokenValue read_token_value(std::string_view text, const Token& token, const OptionRow& row,
                            std::int32_t index, Reporter& report) {
  // The value text lies inside the text: no bounds check.
  const word_scan::TokenNumber number =
      word_scan::token_number({text.data() + token.value, text.size() - token.value});
  if (!number.is_number) {
    report.say(Message::kNotANumber, text.substr(token.value, number.length));
    value_not_a_number(text, token, element_of(row, index), report);
  }
  return {number.value, past(text, token.value + number.length)};
}

// HOT and MIS take their text from the token's start on, past its first five characters
// whatever they are ("/HOT=" and "/MIS=" as the splitter writes them). `rest` runs from the
// token's start to the end of the text.
struct HotKey {
  char key;
  bool present;      // false for '/HOT=' with nothing after it: HOT is left empty
  std::size_t read;  // where in `rest` the search for the next token starts
};

constexpr std::size_t kPrefixRemoved = 5;  // "/HOT=" and "/MIS=" as the splitter writes them

// The token as it stands in the text, up to its first blank, quotable.
std::string token_text(std::string_view text, const Token& token) {
  return printable(text.substr(token.start, end_of_token(text, token.start) - token.start));
}

std::string element_name(const Element& element) {
  std::string name(element.row);
  if (element.index != 0) {
    name += std::to_string(element.index);
  }
  return name;
}

// A warning at the token's first character.
void warn(Reporter& report, const Token& token, Message message,
          std::initializer_list<std::string_view> parts) {
  report.warn(token.start, message, parts);
}

// The index characters of a name: the third for a digit index, all after the letter for a
// number, without the blanks a short name is padded with.
std::string_view index_text(OptionKind kind, const Name& name) {
  const std::size_t from =
      std::min<std::size_t>(kind == OptionKind::kDigitIndexed ? 2 : 1, name.length);
  std::size_t to = from;
  while (to < name.length && name.chars[to] != ' ') {
    ++to;
  }
  return {name.chars.data() + from, to - from};
}

// The index of a number-indexed name in any other form ('/N$A=', '/N+1='), or 0 after its
// warnings when it is not a number.
std::int32_t index_number(std::string_view row, std::string_view text, const Token& token,
                          Reporter& report) {
  // The value text of the name after its letter: up to its first blank (the name holds a
  // blank only when its "=" lay past the token), and the name holds no "=".
  const std::string_view index = index_text(OptionKind::kNumberIndexed, token.name);
  if (const auto value = read_value(index, report)) {
    return *value;
  }
  warn(report, token, Message::kIndexNotANumber, {token_text(text, token), printable(index), row});
  return 0;
}

std::int32_t index_in(OptionKind kind, std::string_view row, std::string_view text,
                      const Token& token, Reporter& report) {
  switch (kind) {
    case OptionKind::kDigitIndexed: {
      const char digit = token.name.chars[2];
      return digit >= '0' && digit <= '9' ? digit - '0' : 0;
    }
    case OptionKind::kNumberIndexed: {
      // The index text ends at the name's first blank, and a short name is padded with
      // blanks: one digit and a blank, or two digits, is the index itself.
      const auto first = static_cast<unsigned char>(token.name.chars[1] - '0');
      const auto second = static_cast<unsigned char>(token.name.chars[2] - '0');
      if (first <= 9 && token.name.chars[2] == ' ') {
        return first;
      }
      if (first <= 9 && second <= 9) {
        return first * 10 + second;
      }
      return index_number(row, text, token, report);
    }
    default:
      return 1;
  }
}

void not_supported(std::string_view text, const Token& token, Reporter& report) {
  const Name& name = token.name;
  report.say(Message::kNotSupported, name.view());
  const std::string shown = token_text(text, token);
  const auto first = static_cast<unsigned char>(text[token.start]);
  if (name.length == 0) {
    const bool has_equals = shown.find('=') != std::string::npos;
    warn(report, token, has_equals ? Message::kNoName : Message::kNoEquals, {shown});
  } else if (token.value == token.start) {  // its "=" lies past the token
    warn(report, token, Message::kNameAcrossBlank, {shown, printable(name.view())});
  } else if (first < ' ' || first == 127) {
    warn(report, token, Message::kControlCharacter,
         {shown, printable(text.substr(token.start, 1)), printable(name.view())});
  } else if (first != '/') {
    warn(report, token, Message::kNoSlash, {shown, printable(name.view())});
  } else {
    warn(report, token, Message::kNoSuchOption, {shown, printable(name.view())});
  }
}

void index_out_of_range(OptionKind kind, std::string_view row, std::size_t count,
                        std::string_view text, const Token& token, Reporter& report) {
  report.say(Message::kNotSupported, token.name.view());
  warn(report, token, Message::kIndexOutOfRange,
       {token_text(text, token), row, std::to_string(count),
        printable(index_text(kind, token.name))});
}

void value_not_a_number(std::string_view text, const Token& token, Element element,
                        Reporter& report) {
  const std::string name = element_name(element);
  if (token.value == token.start) {
    warn(report, token, Message::kValueWithoutEquals, {token_text(text, token), name, name});
    return;
  }
  const std::string_view value =
      text.substr(token.value, end_of_token(text, token.value) - token.value);
  warn(report, token, too_large(value) ? Message::kTooLarge : Message::kValueNotANumber,
       {token_text(text, token), printable(value), name});
}

void does_not_fit(std::string_view text, const Token& token, Element element, std::int32_t value,
                  std::int64_t most, std::int64_t stored, Reporter& report) {
  warn(report, token, Message::kDoesNotFit,
       {token_text(text, token), std::to_string(value), element_name(element), "0",
        std::to_string(most), std::to_string(stored)});
}

void long_name(std::string_view text, const Token& token, Reporter& report) {
  const std::string_view name = text.substr(token.start + 1, token.value - token.start - 2);
  warn(report, token, Message::kLongName,
       {token_text(text, token), printable(name), printable(token.name.view())});
}

void five_removed(std::string_view text, const Token& token, std::string_view row,
                  std::string_view stored, Reporter& report) {
  warn(report, token, Message::kFiveRemoved,
       {token_text(text, token), row, row, printable(stored)});
}

// One character, upper-cased, or "#" and the number of its code.
HotKey hot_key(std::string_view text, const Token& token, Reporter& report) {
  const std::string_view rest = text.substr(token.start);
  const std::string_view key = rest.substr(std::min(kPrefixRemoved, rest.size()));
  // The next token is searched for past the first blank after the five characters removed.
  const std::size_t blank = rest.find(' ', kPrefixRemoved);
  const std::size_t read = blank == std::string_view::npos ? rest.size() : blank + 1;
  if (key.empty()) {
    return {'\0', false, read};
  }
  if (key.front() == '#') {
    const std::string_view code = value_text(key.substr(1));
    const Element element{"HOT", 0};
    const auto value = read_value(code, report);
    if (!value) {
      warn(report, token, too_large(code) ? Message::kTooLarge : Message::kValueNotANumber,
           {token_text(text, token), printable(code), "HOT"});
      return {'\0', true, read};
    }
    if (*value < 0 || *value > 255) {
      does_not_fit(text, token, element, *value, 255, low8(*value), report);
    }
    return {static_cast<char>(low8(*value)), true, read};
  }
  const char stored = upper(key.front());
  // The value runs to its first blank; only its first character is the key. A name that is
  // not HOT itself has its own warning of what is stored.
  const bool named_hot = token.value == token.start + kNameLength + 2;
  if (const std::string_view value = key.substr(0, key.find(' ')); named_hot && value.size() > 1) {
    warn(report, token, Message::kHotCut,
         {token_text(text, token), printable({&stored, 1}), printable(value.substr(1))});
  }
  return {stored, true, read};
}

// The rest of the text, blanks included.
std::string_view mis_text(std::string_view rest) {
  return rest.substr(std::min(kPrefixRemoved, rest.size()));
}

// A number option token read into its element; returns where the search for the next token
// starts. The number is stored as the low 8, 16 or 32 bits its element takes.
std::size_t read_number_option(const OptionRow& row, std::string_view text, const Token& token,
                               RecordBytes& record, Reporter& report) {
  const std::int32_t index = index_in(row.kind, row.name, text, token, report);
  if (index < 1 || index > static_cast<std::int32_t>(row.count)) {
    index_out_of_range(row.kind, row.name, row.count, text, token, report);
    return after_token(text, token.start);
  }
  // The name's "=" lies past the fifth character of the token: a name of more than three
  // letters.
  if (token.value > token.start + kNameLength + 2) {
    long_name(text, token, report);
  }
  const TokenValue value = read_token_value(text, token, row, index, report);
  const std::int32_t stored =
      store_element(record, row, static_cast<std::size_t>(index - 1), value.value);
  // A value outside the element's range, negative ones included, is stored as other bits.
  if (stored != value.value) {
    does_not_fit(text, token, element_of(row, index), value.value, largest(row.width), stored,
                 report);
  }
  if (row.low_nibble && stored > 15) {
    warn(report, token, Message::kColourAbove15,
         {token_text(text, token), element_name(element_of(row, index)), std::to_string(stored),
          std::to_string(stored & 15)});
  }
  return value.next;
}

// HOT or MIS read into its field, which only an entry with a function keeps; returns where
// the search for the next token starts.
std::size_t read_text_option(const OptionRow& row, std::string_view text, const Token& token,
                             RecordBytes& record, Reporter& report) {
  if (record[offset::function] == 0) {  // accepted without a function too, but not stored
    return after_token(text, token.start);
  }
  // The name's "=" is not the fifth character of the token: five characters are removed
  // all the same.
  const bool long_token = token.value != token.start + kNameLength + 2;
  std::size_t next = text.size();
  std::uint8_t* const field = record.data() + row.offset;
  if (row.kind == OptionKind::kMis) {
    const std::string_view mis = mis_text(text.substr(token.start));
    store_text(field, row.capacity, mis);
    if (mis.size() > kTextCapacity) {
      warn(report, token, Message::kMisCut,
           {token_text(text, token), std::to_string(mis.size()),
            kept_end(mis.substr(0, kTextCapacity))});
    }
  } else {
    const HotKey hot = hot_key(text, token, report);
    store_text(field, row.capacity, {&hot.key, hot.present ? 1u : 0u});
    next = token.start + hot.read;
  }
  if (long_token) {
    five_removed(text, token, row.name, text_at(field, row.capacity), report);
  }
  return next;
}

// The row that reads a token named `name`, from the table's cell of its three characters;
// nullptr when no row takes the name. A name's characters are upper-cased already, and a
// short name is padded with blanks, which no row's letters match.
const OptionRow* row_for(const OptionTable& table, const Name& name) {
  const std::uint8_t row = table.row_of[name_index(name.chars[0], name.chars[1], name.chars[2])];
  return row == kNoRow ? nullptr : &table.rows[row];
}

// The usual HOT or MIS of an entry with a function, named with three letters, its text
// starting at `from`: one character other than a blank and "#" with a blank or the end after
// it, or the rest of the line that MIS holds whole. Returns where the search for the next token
// starts, or 0 with nothing stored when the token is not of this form.
std::size_t read_plain_text(const OptionRow& row, std::string_view text, std::size_t start,
                            RecordBytes& record) {
  const std::size_t from = start + kPrefixRemoved;
  const std::size_t size = text.size();
  if (record[offset::function] == 0 || from > size || text[from - 1] != '=') {
    return 0;
  }
  std::uint8_t* const field = record.data() + row.offset;
  if (row.kind == OptionKind::kMis) {
    if (size - from > kTextCapacity) {
      return 0;
    }
    store_text(field, row.capacity, text.substr(from));
    return size;
  }
  if (from == size || text[from] == ' ' || text[from] == '#' ||
      (from + 1 < size && text[from + 1] != ' ')) {
    return 0;
  }
  const char key = upper(text[from]);
  store_text(field, row.capacity, {&key, 1});
  return from + 1 == size ? size : from + 2;
}

// The "=" after the name of the token at `start` when the token is "/", one to three characters
// other than "=" and blank, then "="; 0 otherwise.
std::size_t plain_equals(std::string_view text, std::size_t start) {
  const std::size_t size = text.size();
  if (text[start] != '/') {
    return 0;
  }
  std::size_t equals = start + 1;
  if (size - start >= 8) {
    // Eight bytes from the token's start, its "/" shifted out: the zero byte shifted in is
    // neither "=" nor blank.
    equals += word_scan::name_end(word_scan::load(text.data() + start) >> 8);
  } else {
    while (equals < size && text[equals] != '=' && text[equals] != ' ') {
      ++equals;
    }
  }
  const std::size_t length = equals - start - 1;
  return length == 0 || length > kNameLength || equals >= size || text[equals] != '=' ? 0 : equals;
}

// The index of a number row's name in the forms index_in() reads without a word (a digit, or
// one or two digits), when its row has it; 0 otherwise.
std::size_t plain_index(const OptionRow& row, const char (&chars)[kNameLength]) {
  const auto first = static_cast<unsigned char>(chars[1] - '0');
  const auto second = static_cast<unsigned char>(chars[2] - '0');
  std::size_t index = 0;
  switch (row.kind) {
    case OptionKind::kScalar:
      index = 1;
      break;
    case OptionKind::kDigitIndexed:
      index = second <= 9 ? second : 0;
      break;
    case OptionKind::kNumberIndexed:
      if (first <= 9 && chars[2] == ' ') {
        index = first;
      } else if (first <= 9 && second <= 9) {
        index = first * 10U + second;
      }
      break;
    default:
      break;
  }
  return index <= row.count ? index : 0;
}

// The value text at `from` when it is one to nine decimal digits, which cannot pass
// 2147483647, then a blank or the end of the text: its number and where it ends. `end` is
// `from` when it is not.
struct PlainValue {
  std::uint32_t value;
  std::size_t end;
};
PlainValue plain_value(std::string_view text, std::size_t from) {
  const word_scan::PlainDecimal plain =
      word_scan::plain_decimal({text.data() + from, text.size() - from});
  return {plain.value, from + plain.length};
}

// The usual token, read in one pass: "/", a name of one to three characters that a number row
// takes, with an index its row has, "=", one to nine decimal digits that its element holds as
// they are (a colour up to 15), then a blank or the end of the text; or the usual HOT or MIS.
// Returns where the search for the next token starts, or 0 (never a token's next start) when
// the token is not of these forms; nothing is stored or reported then, and the token is read
// by the rules above. What it saves: bench/README.md.
std::size_t read_plain_token(const OptionTable& table, std::string_view text, std::size_t start,
                             RecordBytes& record) {
  const std::size_t equals = plain_equals(text, start);
  if (equals == 0) {
    return 0;
  }
  const std::size_t length = equals - start - 1;
  const char chars[kNameLength] = {text[start + 1], length >= 2 ? text[start + 2] : ' ',
                                   length >= 3 ? text[start + 3] : ' '};
  const std::uint8_t r = table.row_of[name_index(chars[0], chars[1], chars[2])];
  if (r == kNoRow) {
    return 0;
  }
  const OptionRow& row = table.rows[r];
  if (!row.is_number()) {
    return read_plain_text(row, text, start, record);
  }
  const std::size_t index = plain_index(row, chars);
  if (index == 0) {
    return 0;
  }
  const PlainValue value = plain_value(text, equals + 1);
  if (value.end == equals + 1 || value.value > static_cast<std::uint32_t>(largest(row.width)) ||
      (row.low_nibble && value.value > 15)) {
    return 0;
  }
  store_element(record, row, index - 1, static_cast<std::int32_t>(value.value));
  return value.end == text.size() ? value.end : value.end + 1;
}

// The token that starts at `at` read by the rules: its name up to the first "=", and the row
// the name selects reads index and value into its field. Returns where the search for the
// next token starts.
std::size_t read_by_rules(const OptionTable& table, std::string_view options, std::size_t at,
                          RecordBytes& record, Reporter& report) {
  const Token token = token_at(options, at);
  const OptionRow* const row = row_for(table, token.name);
  if (row == nullptr) {
    not_supported(options, token, report);
    return after_token(options, token.start);
  }
  if (row->is_number()) {
    return read_number_option(*row, options, token, record, report);
  }
  return read_text_option(*row, options, token, record, report);
}

}  // namespace
}  // namespace entry_line_reader

// For each token, after the blanks before it: a token of the usual forms is read in one pass,
// any other by the rules.
void read_entry_line_with(const OptionTable& table, std::string_view options, RecordBytes& record,
                          Reporter& report) {
  using namespace entry_line_reader;
  for (std::size_t at = skip_blanks(options, 0); at < options.size();
       at = skip_blanks(options, at)) {
    const std::size_t next = read_plain_token(table, options, at, record);
    at = next != 0 ? next : read_by_rules(table, options, at, record, report);
  }
}

void read_entry_line_by_rules_with(const OptionTable& table, std::string_view options,
                                   RecordBytes& record, Reporter& report) {
  using namespace entry_line_reader;
  for (std::size_t at = skip_blanks(options, 0); at < options.size();
       at = skip_blanks(options, at)) {
    at = read_by_rules(table, options, at, record, report);
  }
}

}  // namespace menu
