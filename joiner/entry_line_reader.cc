// Reading option tokens ('/SEC=10', '/N5=3', '/HOT=#27', '/MIS=rest of line') into a record.
//
// Entry lines come by the million and their options in any order, so a token is read with as
// few data-dependent branches as it can be: its first sixteen bytes are taken as two words, in
// which the first "=", the first blank, the name's letters and the value's digits are found
// by arithmetic on eight bytes at once; a name that selects an element directly is found with
// one table lookup (any other from its letter's rows, compared all at once), and the element
// is stored by the same code for every option. Tokens that do not fit the words take a plain
// character-by-character path with the same rules.
#include "joiner/entry_line_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "formats/console.h"
#include "formats/little_endian.h"
#include "formats/option_table.h"
#include "joiner/value_reader.h"

namespace menu {
namespace {

constexpr std::size_t kNameLength = 3;
constexpr std::size_t kPrefixRemoved = 5;  // "/HOT=" and "/MIS=" as the splitter writes them
constexpr std::size_t kNoEquals = std::string_view::npos;

// ---- Eight bytes at a time. A word holds bytes in text order from its low byte up.

using Word = std::uint64_t;
constexpr Word kOnes = 0x0101010101010101u;
constexpr Word kHighBits = 0x8080808080808080u;
constexpr Word kBlanks = kOnes * ' ';
constexpr std::ptrdiff_t kWordBytes = sizeof(Word);

// The option text being read.
struct Line {
  const char* begin;
  const char* end;
};

[[gnu::always_inline]] inline Word load_word(const char* p) {
  return get_le64(reinterpret_cast<const std::uint8_t*>(p));
}

// The eight bytes from p; those at or past the end read as blanks, so a token at the end of
// the text ends there as it would at a blank. Nothing outside the text is read.
[[gnu::always_inline]] inline Word load(const char* p, const Line& line) {
  const std::ptrdiff_t left = line.end - p;
  if (left >= kWordBytes) {
    return load_word(p);
  }
  if (left <= 0) {
    return kBlanks;
  }
  const auto kept_bits = static_cast<unsigned>(8 * left);
  if (line.end - line.begin >= kWordBytes) {  // the last eight bytes, moved down
    return load_word(line.end - kWordBytes) >> (64 - kept_bits) | kBlanks << kept_bits;
  }
  Word w = kBlanks;
  for (std::ptrdiff_t i = 0; i < left; ++i) {
    const auto shift = static_cast<unsigned>(8 * i);
    w = (w & ~(Word{0xFF} << shift)) | Word{static_cast<std::uint8_t>(p[i])} << shift;
  }
  return w;
}

// The high bit of the first byte of w that is c is set (bits above it may be set as well);
// no bit is set when no byte is c.
[[gnu::always_inline]] inline Word bytes_equal(Word w, char c) {
  const Word x = w ^ (kOnes * static_cast<std::uint8_t>(c));
  return (x - kOnes) & ~x & kHighBits;
}

// The position (0..8) of the byte whose high bit is the lowest set in `mask`; 8 for none.
[[gnu::always_inline]] inline std::size_t first_byte(Word mask) {
  return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
}

// Upper-cases the letters a-z among the four bytes of x.
[[gnu::always_inline]] inline std::uint32_t upper4(std::uint32_t x) {
  constexpr std::uint32_t kOnes4 = 0x01010101u;
  const std::uint32_t low7 = x & 0x7F7F7F7Fu;
  const std::uint32_t from_a = low7 + kOnes4 * (0x80 - 'a');
  const std::uint32_t past_z = low7 + kOnes4 * (0x80 - 'z' - 1);
  const std::uint32_t lower = (from_a ^ past_z) & ~x & 0x80808080u;
  return x ^ (lower >> 2);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

constexpr std::uint32_t key_of(char a, char b, char c) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16;
}
constexpr std::uint32_t kPadding = key_of(' ', ' ', ' ');

// ---- The option name: the characters after the token's first one up to the first "=" of
// the whole option text, at most three, upper-cased and padded with blanks. The low 24 bits
// hold the three padded characters, the first in the low byte; the top byte the length read.

using OptionName = std::uint32_t;

constexpr OptionName make_name(std::uint32_t padded, std::size_t length) {
  return padded | static_cast<std::uint32_t>(length) << 24;
}
constexpr std::uint32_t padded_of(OptionName name) { return name & 0xFFFFFF; }
constexpr std::size_t length_of(OptionName name) { return name >> 24; }
constexpr char char_of(OptionName name, std::size_t i) { return static_cast<char>(name >> (8 * i)); }

// From the token's first word, when its "=" (at `equals`, 2..7) lies in it.
[[gnu::always_inline]] inline OptionName name_in_word(Word w, std::size_t equals) {
  const std::size_t length = std::min(equals - 1, kNameLength);
  const std::uint32_t kept = (1u << (8 * length)) - 1;
  const std::uint32_t letters = upper4(static_cast<std::uint32_t>(w >> 8) & kept);
  return make_name(letters | (kPadding & ~kept), length);
}

// From the characters, for any position of the "=" (kNoEquals for none).
OptionName name_in_text(const char* token, std::size_t equals) {
  if (equals == kNoEquals || equals < 2) {
    return make_name(kPadding, 0);
  }
  const std::size_t length = std::min(equals - 1, kNameLength);
  char padded[kNameLength] = {' ', ' ', ' '};
  for (std::size_t i = 0; i < kNameLength && i < length; ++i) {
    padded[i] = upper(token[1 + i]);
  }
  return make_name(key_of(padded[0], padded[1], padded[2]), length);
}

void not_supported(OptionName name) {
  const char read[kNameLength] = {char_of(name, 0), char_of(name, 1), char_of(name, 2)};
  say("WARNING : ", {read, length_of(name)}, " is not supported. Ignoring command.");
}

// ---- The rows of the option table under each first letter, in table order. A row matches
// the name in as many leading characters as its kind names: all three for a whole name (SEC),
// two for a prefix that claims every name starting with it (NF, FL, ST, ET), one for a letter
// that takes the rest of its names with an index (N, G). The first row that matches is the
// option: the same one a branch on the letters would find.

struct Row {
  std::uint32_t key = 1;  // unused rows match nothing: no key has bit 0 set under mask 0
  std::uint32_t mask = 0;
};
constexpr std::size_t kRowsPerLetter = 4;  // M has the most: MSC, MSP, MNC, MIS
struct LetterRows {
  std::array<Row, kRowsPerLetter> row{};
  std::array<std::uint8_t, kRowsPerLetter> option{};
};

constexpr std::array<LetterRows, 26> kRowsByLetter = [] {
  std::array<LetterRows, 26> by_letter{};
  std::array<std::size_t, 26> used{};
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    const Option& option = kOptions[i];
    const std::string_view name = option.name;
    std::uint32_t mask = 0xFFFFFF;
    if (option.kind == OptionKind::kDigitIndexed) {
      mask = 0xFFFF;
    } else if (option.kind == OptionKind::kNumberIndexed) {
      mask = 0xFF;
    }
    const std::uint32_t key =
        key_of(name[0], name.size() > 1 ? name[1] : ' ', name.size() > 2 ? name[2] : ' ') & mask;
    const auto letter = static_cast<std::size_t>(name.front() - 'A');
    by_letter[letter].row[used[letter]] = {key, mask};
    by_letter[letter].option[used[letter]++] = static_cast<std::uint8_t>(i);
  }
  return by_letter;
}();

constexpr std::size_t kNoOption = kOptions.size();

[[gnu::always_inline]] constexpr std::size_t find_option(OptionName name) {
  const std::uint32_t letter = (name & 0xFF) - 'A';
  if (letter >= kRowsByLetter.size()) {
    return kNoOption;
  }
  const LetterRows& rows = kRowsByLetter[letter];
  const std::uint32_t key = padded_of(name);
  const unsigned matches = static_cast<unsigned>((key & rows.row[0].mask) == rows.row[0].key) |
                           static_cast<unsigned>((key & rows.row[1].mask) == rows.row[1].key) << 1 |
                           static_cast<unsigned>((key & rows.row[2].mask) == rows.row[2].key) << 2 |
                           static_cast<unsigned>((key & rows.row[3].mask) == rows.row[3].key) << 3;
  return matches == 0 ? kNoOption : rows.option[static_cast<std::size_t>(std::countr_zero(matches))];
}

// ---- Every name the reader stores as it stands (SEC, NF1, N7, N07, N32, HOT, ...), with
// the element it selects, in a table reached by one multiplication of the padded name: a
// token with one of these names needs no search of the rows and no index reading. Other names
// take the rows, which give the same option for these.

struct Known {
  std::uint32_t key = 0;     // the padded name; 0 in an empty slot, which no name is
  std::uint16_t element = 0;  // where the element lies in a MenuRecord
  std::uint8_t width = 0;     // its bytes; 0 for HOT and MIS
  std::uint8_t option = 0;
};
constexpr unsigned kKnownBits = 10;

struct KnownNames {
  std::uint32_t multiplier = 0;
  std::array<Known, std::size_t{1} << kKnownBits> slot{};

  constexpr std::size_t slot_of(std::uint32_t key) const {
    return static_cast<std::uint32_t>(key * multiplier) >> (32 - kKnownBits);
  }
};

// Calls add(key, option, element) for each name: the whole name of a scalar, HOT and MIS; a
// prefix and each index digit; a letter and each index as one digit or two.
template <typename Add>
constexpr void for_each_known(Add add) {
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    const Option& option = kOptions[i];
    const std::string_view n = option.name;
    switch (option.kind) {
      case OptionKind::kScalar:
      case OptionKind::kHot:
      case OptionKind::kMis:
        add(key_of(n[0], n[1], n[2]), i, 0);
        break;
      case OptionKind::kDigitIndexed:
        for (int k = 1; k <= option.count; ++k) {
          add(key_of(n[0], n[1], static_cast<char>('0' + k)), i, k - 1);
        }
        break;
      case OptionKind::kNumberIndexed:
        for (int k = 1; k <= option.count; ++k) {
          if (k < 10) {
            add(key_of(n[0], static_cast<char>('0' + k), ' '), i, k - 1);
          }
          add(key_of(n[0], static_cast<char>('0' + k / 10), static_cast<char>('0' + k % 10)), i,
              k - 1);
        }
        break;
    }
  }
}

constexpr KnownNames kKnown = [] {
  KnownNames known;
  // Odd multipliers in turn, until one puts every name in a slot of its own.
  for (std::uint32_t multiplier = 0x9E3779B1u;; multiplier += 0x6A09E668u) {
    known = KnownNames{};
    known.multiplier = multiplier | 1;
    bool apart = true;
    for_each_known([&](std::uint32_t key, std::size_t option, int element) {
      Known& slot = known.slot[known.slot_of(key)];
      apart = apart && slot.key == 0;
      const Option& o = kOptions[option];
      slot = {key, static_cast<std::uint16_t>(o.offset + element * o.width),
              static_cast<std::uint8_t>(o.kind == OptionKind::kHot || o.kind == OptionKind::kMis ? 0 : o.width),
              static_cast<std::uint8_t>(option)};
    });
    if (apart) {
      return known;
    }
  }
}();

// The rows pick the same option for every one of these names.
static_assert([] {
  bool same = true;
  for_each_known([&](std::uint32_t key, std::size_t option, int) {
    same = same && find_option(make_name(key, key >> 16 == ' ' ? 2 : 3)) == option;
  });
  return same;
}());

// ---- One token.

const char* end_of_token(const char* p, const char* end) {
  while (p != end && *p != ' ') {
    ++p;
  }
  return p;
}

// Where the search for the next token starts: past the blank that ends the token, if any.
[[gnu::always_inline]] inline const char* after(const char* token_end, const char* end) {
  return token_end == end ? end : token_end + 1;
}

// The value of the value text from `value` to `token_end`. Up to seven plain digits are read
// from one word; anything else goes to the value reader.
[[gnu::always_inline]] inline std::int32_t read_token_value(const char* value, const char* token_end,
                                                            const Line& line) {
  const auto length = static_cast<std::size_t>(token_end - value);
  const Word digits = load(value, line) ^ (kOnes * '0');  // each digit byte is now 0..9
  const Word not_digit = (((digits & ~kHighBits) + kOnes * (0x80 - 10)) | digits) & kHighBits;
  if (length > 0 && length < static_cast<std::size_t>(kWordBytes) && first_byte(not_digit) == length) {
    // The digits shifted to the top of the word behind leading zeros, then combined pairwise.
    Word v = digits << (8 * (static_cast<std::size_t>(kWordBytes) - length));
    v = v * 10 + (v >> 8);
    constexpr Word kPairs = 0x000000FF000000FFu;
    v = ((v & kPairs) * (100 + (1000000ull << 32)) + ((v >> 16) & kPairs) * (1 + (10000ull << 32))) >>
        32;
    return static_cast<std::int32_t>(v);
  }
  return value_of({value, length});
}

// The 1-based element an option's name selects, in range or not: 1 for a whole name, the
// name's third character for a prefix (NF1), the one or two digits after the letter for a
// one-letter option (N12), which reads any other index text with the value reader.
std::int32_t index_in(const Option& option, OptionName name) {
  const char second = char_of(name, 1);
  const char third = char_of(name, 2);
  switch (option.kind) {
    case OptionKind::kDigitIndexed:
      return is_digit(third) ? third - '0' : 0;
    case OptionKind::kNumberIndexed:
      if (length_of(name) == 2 && is_digit(second)) {
        return second - '0';
      }
      if (length_of(name) == 3 && is_digit(second) && is_digit(third)) {
        return (second - '0') * 10 + (third - '0');
      }
      {
        const char read[kNameLength] = {char_of(name, 0), second, third};
        return read_value(std::string_view(read, length_of(name)).substr(1));
      }
    default:
      return 1;
  }
}

// HOT: one character, or "#" and its code; '/HOT=' with nothing after it leaves HOT empty.
void read_hot(std::string_view options, MenuRecord& record) {
  options.remove_prefix(std::min(kPrefixRemoved, options.size()));
  if (!options.empty() && options.front() == '#') {
    options.remove_prefix(1);
    const char code = static_cast<char>(low8(read_value(options)));
    record.HOT.assign({&code, 1});
  } else if (options.empty()) {
    record.HOT.clear();
  } else {
    const char c = upper(options.front());
    record.HOT.assign({&c, 1});
  }
}

// HOT and MIS, in the token from `start` to `token_end`: accepted without a function, but only
// stored with one. They read their text from the token's start, MIS the rest of the line.
// Returns where the search for the next token starts.
const char* read_text_option(const Option& option, const Line& line, const char* start,
                             const char* token_end, MenuRecord& record) {
  if (record.function == 0) {
    return after(token_end, line.end);
  }
  const std::string_view rest(start, static_cast<std::size_t>(line.end - start));
  if (option.kind == OptionKind::kMis) {
    record.MIS.assign(rest.substr(std::min(kPrefixRemoved, rest.size())));
    return line.end;
  }
  read_hot(rest, record);
  // The next token is searched for after the five characters HOT took off the front.
  const std::size_t blank = rest.find(' ', kPrefixRemoved);
  return blank == std::string_view::npos ? line.end : start + blank + 1;
}

}  // namespace

// Each token: its first two words give its length, the first "=" and the first blank. When
// the token ends within them and its "=" comes first, at least two characters in, the name is
// in the first word (the usual '/SEC=10'). The token's end, and so where the next one starts,
// comes of the two words alone: reading one token does not wait on reading the one before.
// Other tokens are walked a character at a time: the name ends at the first "=" of the whole
// text, which may lie past the token, and the value text is the token's part after its own
// first "=", or the whole token.
void read_entry_line(std::string_view options, MenuRecord& record) {
  const Line line{options.data(), options.data() + options.size()};
  const char* p = line.begin;
  for (;;) {
    while (p != line.end && *p == ' ') {
      ++p;
    }
    if (p == line.end) {
      return;
    }
    const Word first = load(p, line);
    const Word second = line.end - p > kWordBytes ? load(p + kWordBytes, line) : kBlanks;
    const Word first_blanks = bytes_equal(first, ' ');
    const std::size_t length = first_blanks != 0 ? first_byte(first_blanks)
                                                 : kWordBytes + first_byte(bytes_equal(second, ' '));
    const std::size_t equals = first_byte(bytes_equal(first, '='));
    const char* value = p;
    const char* token_end = nullptr;
    OptionName name;
    const bool in_word = equals < length && equals >= 2 && equals < kWordBytes && length < 2 * kWordBytes;
    if (in_word) {
      value = p + equals + 1;
      token_end = p + length;
      name = name_in_word(first, equals);
    } else {
      const char* q = p;
      while (q != line.end && *q != '=' && *q != ' ') {
        ++q;
      }
      std::size_t at = static_cast<std::size_t>(q - p);
      if (q != line.end && *q == '=') {
        value = q + 1;
      } else {
        at = std::string_view(p, static_cast<std::size_t>(line.end - p)).find('=', at);
      }
      name = name_in_text(p, at);
      token_end = end_of_token(q, line.end);
    }
    if (in_word) {
      const Known& known = kKnown.slot[kKnown.slot_of(padded_of(name))];
      if (known.key == padded_of(name)) {
        if (known.width == 0) {
          p = read_text_option(kOptions[known.option], line, p, token_end, record);
        } else {
          store(record, known.element, known.width, read_token_value(value, token_end, line));
          p = after(token_end, line.end);
        }
        continue;
      }
    }
    const std::size_t row = find_option(name);
    if (row == kNoOption) {
      not_supported(name);
      p = after(token_end, line.end);
      continue;
    }
    const Option& option = kOptions[row];
    if (option.kind == OptionKind::kHot || option.kind == OptionKind::kMis) {
      p = read_text_option(option, line, p, token_end, record);
      continue;
    }
    const std::int32_t index = index_in(option, name);
    if (index < 1 || index > option.count) {
      not_supported(name);
    } else {
      option.set(record, static_cast<std::size_t>(index - 1), read_token_value(value, token_end, line));
    }
    p = after(token_end, line.end);
  }
}

}  // namespace menu
