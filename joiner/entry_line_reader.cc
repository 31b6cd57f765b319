// Reading option tokens ('/SEC=10', '/N5=3', '/HOT=#27', '/MIS=rest of line') into a record:
// the steps of one token; the rows of the option table say what each name fills.
#include "joiner/entry_line_reader.h"

#include <algorithm>

#include "formats/console.h"
#include "formats/little_endian.h"

namespace menu {

void read_entry_line(std::string_view options, MenuRecord& record) {
  read_entry_line_with<kOptions>(options, record);
}

namespace entry_line {
namespace {

constexpr std::size_t kPrefixRemoved = 5;  // "/HOT=" and "/MIS=" as the splitter writes them

}  // namespace

std::int32_t index_in(OptionKind kind, const Name& name) {
  switch (kind) {
    case OptionKind::kDigitIndexed: {
      const char digit = name.chars[2];
      return digit >= '0' && digit <= '9' ? digit - '0' : 0;
    }
    case OptionKind::kNumberIndexed: {
      // The value text of the name after its letter: up to its first blank (the name holds a
      // blank only when its "=" lay past the token), and the name holds no "=".
      const std::string_view index = name.view().substr(1);
      std::size_t length = 0;
      while (length < index.size() && index[length] != ' ') {
        ++length;
      }
      return read_value(index.substr(0, length));
    }
    default:
      return 1;
  }
}

void not_supported(const Name& name) {
  say("WARNING : ", quoted(name.view()), " is not supported. Ignoring command.");
}

HotKey hot_key(std::string_view rest) {
  const std::string_view key = rest.substr(std::min(kPrefixRemoved, rest.size()));
  // The next token is searched for past the first blank after the five characters removed.
  const std::size_t blank = rest.find(' ', kPrefixRemoved);
  const std::size_t read = blank == std::string_view::npos ? rest.size() : blank + 1;
  if (key.empty()) {
    return {'\0', false, read};
  }
  if (key.front() == '#') {
    return {static_cast<char>(low8(read_value(value_text(key.substr(1))))), true, read};
  }
  return {upper(key.front()), true, read};
}

std::string_view mis_text(std::string_view rest) {
  return rest.substr(std::min(kPrefixRemoved, rest.size()));
}

}  // namespace entry_line
}  // namespace menu
