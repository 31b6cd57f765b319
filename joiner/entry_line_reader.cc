// Reading option tokens ('/SEC=10', '/N5=3', '/HOT=#27', '/MIS=rest of line') into a record:
// the steps of one token; the rows of the option table say what each name fills.
#include "joiner/entry_line_reader.h"

#include <algorithm>
#include <string>

#include "formats/console.h"
#include "formats/little_endian.h"

namespace menu {
namespace entry_line {
namespace {

constexpr std::size_t kPrefixRemoved = 5;  // "/HOT=" and "/MIS=" as the splitter writes them

// Where the first character of the option text being read stands.
const Place no_place;
const Place* origin = &no_place;

// The place of the character at `index` of the option text.
Place place_of(std::size_t index) {
  Place place = *origin;
  place.column += index;
  return place;
}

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

void warn(const Token& token, Message message, std::initializer_list<std::string_view> parts) {
  tell(place_of(token.start), Kind::kWarning, message, parts);
}

// The index characters of a name: the third for a digit index, all after the letter for a
// number, without the blanks a short name is padded with.
std::string_view index_text(OptionKind kind, const Name& name) {
  const std::size_t from = std::min<std::size_t>(kind == OptionKind::kDigitIndexed ? 2 : 1,
                                                 name.length);
  std::size_t to = from;
  while (to < name.length && name.chars[to] != ' ') {
    ++to;
  }
  return {name.chars.data() + from, to - from};
}

}  // namespace

std::int32_t index_in(OptionKind kind, std::string_view row, std::string_view text,
                      const Token& token) {
  switch (kind) {
    case OptionKind::kDigitIndexed: {
      const char digit = token.name.chars[2];
      return digit >= '0' && digit <= '9' ? digit - '0' : 0;
    }
    case OptionKind::kNumberIndexed: {
      // The value text of the name after its letter: up to its first blank (the name holds a
      // blank only when its "=" lay past the token), and the name holds no "=".
      const std::string_view index = index_text(kind, token.name);
      if (const auto value = parse_number(index)) {
        return *value;
      }
      read_value(index);  // its warning
      warn(token, Message::kIndexNotANumber, {token_text(text, token), printable(index), row});
      return 0;
    }
    default:
      return 1;
  }
}

void not_supported(std::string_view text, const Token& token) {
  const Name& name = token.name;
  say_quoting(Message::kNotSupported, name.view());
  const std::string shown = token_text(text, token);
  const auto first = static_cast<unsigned char>(text[token.start]);
  if (name.length == 0) {
    const bool has_equals = shown.find('=') != std::string::npos;
    warn(token, has_equals ? Message::kNoName : Message::kNoEquals, {shown});
  } else if (token.value == token.start) {  // its "=" lies past the token
    warn(token, Message::kNameAcrossBlank, {shown, printable(name.view())});
  } else if (first < ' ' || first == 127) {
    warn(token, Message::kControlCharacter,
         {shown, printable(text.substr(token.start, 1)), printable(name.view())});
  } else if (first != '/') {
    warn(token, Message::kNoSlash, {shown, printable(name.view())});
  } else {
    warn(token, Message::kNoSuchOption, {shown, printable(name.view())});
  }
}

void index_out_of_range(OptionKind kind, std::string_view row, std::size_t count,
                        std::string_view text, const Token& token) {
  say_quoting(Message::kNotSupported, token.name.view());
  warn(token, Message::kIndexOutOfRange,
       {token_text(text, token), row, std::to_string(count),
        printable(index_text(kind, token.name))});
}

void value_not_a_number(std::string_view text, const Token& token, Element element) {
  const std::string name = element_name(element);
  if (token.value == token.start) {
    warn(token, Message::kValueWithoutEquals, {token_text(text, token), name, name});
    return;
  }
  const std::string_view value = text.substr(token.value, end_of_token(text, token.value) - token.value);
  warn(token, Message::kValueNotANumber, {token_text(text, token), printable(value), name});
}

void does_not_fit(std::string_view text, const Token& token, Element element, std::int32_t value,
                  std::int64_t most, std::int64_t stored) {
  warn(token, Message::kDoesNotFit,
       {token_text(text, token), std::to_string(value), element_name(element), "0",
        std::to_string(most), std::to_string(stored)});
}

void long_name(std::string_view text, const Token& token) {
  const std::string_view name = text.substr(token.start + 1, token.value - token.start - 2);
  warn(token, Message::kLongName,
       {token_text(text, token), printable(name), printable(token.name.view())});
}

void five_removed(std::string_view text, const Token& token, std::string_view row,
                  std::string_view stored) {
  warn(token, Message::kFiveRemoved, {token_text(text, token), row, row, printable(stored)});
}

HotKey hot_key(std::string_view text, const Token& token) {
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
    const auto value = read_value(code);
    if (!value) {
      warn(token, Message::kValueNotANumber,
           {token_text(text, token), printable(code), "HOT"});
      return {'\0', true, read};
    }
    if (*value < 0 || *value > 255) {
      does_not_fit(text, token, element, *value, 255, low8(*value));
    }
    return {static_cast<char>(low8(*value)), true, read};
  }
  return {upper(key.front()), true, read};
}

std::string_view mis_text(std::string_view rest) {
  return rest.substr(std::min(kPrefixRemoved, rest.size()));
}

}  // namespace entry_line

void read_entry_line(std::string_view options, MenuRecord& record, const Place& origin) {
  entry_line::origin = &origin;
  read_entry_line_with<kOptions>(options, record);
  entry_line::origin = &entry_line::no_place;
}

}  // namespace menu
