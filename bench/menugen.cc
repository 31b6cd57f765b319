// menugen: writes the display file and command file of a made-up menu for the benchmark.
//
//   menugen typical|dense ENTRIES BASE   writes BASE.dis and BASE.cmd
//
// typical: ANSI-coloured display lines of 30 to 80 characters; entry lines with one to five
//          options such as /SEC /HOT /MIS /N1 /G2 /ST1.
// dense:   display lines of 100 to 135 characters; entry lines with most fields away from
//          their defaults and MIS texts of 80 to 135 characters.
// The same arguments always give the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Writes two matching files from one pseudo-random stream: main seeds a single Random, and for
// each entry takes a display line and then a command line from it. The helpers that draw take this
// generator by reference and advance it, so adding, dropping or moving one draw shifts what later
// draws see. The line builders return text without an ending; put adds CR LF and checks the write.
// An open, write or close that fails prints the path and ends the program with status 1.
class Random {
 public:
  // The seed must not be zero: shifts and XORs of a zero state give zero again, and next() would
  // return 0 for ever.
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {  // xorshift64*
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    // The product wraps modulo 2^64 and goes to the caller only; state_ keeps the value before the
    // multiplication.
    return state_ * 2685821657736338717ull;
  }
  // A value in lo..hi, both included.
  long in(long lo, long hi) {
    // For 30..80 the remainder is taken by 51, giving 0..50, which is then moved up by 30. hi must
    // not be below lo: with hi = lo - 1 the divisor would be zero.
    return lo + static_cast<long>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  // Takes one draw whatever the percentage, so a chance of 0 still advances the generator.
  bool chance(int percent) { return in(1, 100) <= percent; }

 private:
  std::uint64_t state_;
};

constexpr std::string_view kWords[] = {
    "Read",   "messages", "Write",  "mail",       "Files",  "upload",  "download", "Chat",
    "with",   "the",      "sysop",  "Bulletins",  "News",   "Doors",   "Games",    "Logoff",
    "Change", "settings", "Who",    "is",         "online", "Message", "areas",    "Scan",
    "new",    "Private",  "Public", "Conference", "Join",   "Quit",    "Help",     "Statistics"};

constexpr std::string_view kColours[] = {"\x1b[0;37m", "\x1b[1;33m",    "\x1b[1;36m", "\x1b[0;32m",
                                         "\x1b[1;31m", "\x1b[44;1;37m", "\x1b[0m",    "\x1b[1;35m"};

// The bounds come from the table's size, so a word added to kWords changes which words the same
// draws pick.
std::string_view pick_word(Random& random) { return kWords[random.in(0, std::size(kWords) - 1)]; }
std::string_view pick_colour(Random& random) {
  return kColours[random.in(0, std::size(kColours) - 1)];
}

// Words, with a colour change now and then, up to exactly `length` characters.
std::string words(Random& random, std::size_t length, int colour_percent) {
  std::string s;
  while (s.size() < length) {
    if (random.chance(colour_percent)) {
      s += pick_colour(random);
    }
    s += pick_word(random);
    s += ' ';
  }
  // The loop stops at or past the length, so the last word may be cut short: for 10 characters,
  // "messages " has 9, "Read " makes 14, and the cut leaves "messages R". A colour sequence can be
  // cut the same way.
  s.resize(length);
  return s;
}

std::string display_line(Random& random, bool dense, long entry) {
  // The length counts the bytes of the colour sequences too, so fewer characters than this are
  // visible.
  const auto length = static_cast<std::size_t>(dense ? random.in(100, 135) : random.in(30, 80));
  std::string s(pick_colour(random));
  s += ' ';
  // Keeps the number to two digits at most; entry 100 shows as 0.
  s += std::to_string(entry % 100);
  s += ") ";
  s += pick_colour(random);
  // The prefix takes at most 25 characters (two colours of 10, a space, two digits and ") "),
  // below the shortest length of 30. The test keeps the unsigned subtraction from wrapping should
  // a longer prefix be used.
  s += words(random, length > s.size() ? length - s.size() : 0, dense ? 25 : 10);
  return s.substr(0, length);
}

void add(std::string& line, std::string_view name, long value) {
  line += " /";
  line += name;
  line += '=';
  line += std::to_string(value);
}

// An indexed option: "/N5=3", "/ST1=480".
void add(std::string& line, std::string_view name, long index, long value) {
  line += " /";
  line += name;
  line += std::to_string(index);
  line += '=';
  line += std::to_string(value);
}

char hot_key(Random& random) {
  constexpr std::string_view kKeys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!?";
  return kKeys[static_cast<std::size_t>(random.in(0, kKeys.size() - 1))];
}

std::string typical_entry(Random& random) {
  // About one line in ten has function 0; the second draw is taken only for the others.
  const long function = random.chance(10) ? 0 : random.in(1, 40);
  std::string line = std::to_string(function);
  const long options = random.in(1, 5);
  bool mis = false;
  // Without a function the joiner does not store HOT and MIS: such lines carry neither.
  const long kinds = function == 0 ? 5 : 7;
  for (long k = 0; k < options; ++k) {
    // Both ends are included: kinds 5 reaches cases 0 to 5, while kinds 7 adds 6 for HOT and 7,
    // which lands in default for MIS. The same option may come up twice and is then written twice,
    // except MIS, which is only noted here and written once after the loop.
    switch (random.in(0, kinds)) {
      case 0:
        add(line, "SEC", random.in(0, 255));
        break;
      case 1:
        add(line, "N", random.in(1, 32), random.in(0, 254));
        break;
      case 2:
        add(line, "G", random.in(1, 32), random.in(0, 254));
        break;
      case 3:
        add(line, "ST", 1, random.in(0, 720));
        break;
      case 4:
        add(line, "ET", 1, random.in(720, 1439));
        break;
      case 5:
        add(line, "FGC", random.in(0, 15));
        break;
      case 6:
        line += " /HOT=";
        line += hot_key(random);
        break;
      default:
        mis = true;
    }
  }
  if (mis) {  // the rest of the line: always last
    line += " /MIS=";
    line += words(random, static_cast<std::size_t>(random.in(4, 40)), 0);
  }
  return line;
}

// The function is never 0 here, so every line may carry HOT and MIS. Most ranges start at 1 to
// keep the field away from zero.
std::string dense_entry(Random& random) {
  std::string line = std::to_string(random.in(1, 255));
  add(line, "SEC", random.in(1, 65535));
  add(line, "MSC", random.in(1, 65535));
  for (int i = 1; i <= 4; ++i) {
    add(line, "NF", i, random.in(1, 255));
  }
  for (int i = 1; i <= 4; ++i) {
    add(line, "FL", i, random.in(1, 255));
  }
  add(line, "TLF", random.in(1, 65535));
  add(line, "TUS", random.in(1, 65535));
  add(line, "AGE", random.in(1, 99));
  add(line, "TER", random.in(1, 255));
  // The span is 4000000000, more than a 32-bit long holds, so Random::in needs a 64-bit long for
  // this call.
  add(line, "SPE", random.in(-2000000000, 2000000000));
  add(line, "MSP", random.in(1, 2000000000));
  line += " /CRE=$";  // a hexadecimal value now and then, as authors write them
  line += "1C200";
  add(line, "COS", random.in(-99999, 99999));
  add(line, "MNC", random.in(1, 2000000000));
  for (int i = 1; i <= 32; ++i) {
    if (random.chance(75)) {
      add(line, "N", i, random.in(0, 254));
    }
  }
  for (int i = 1; i <= 32; ++i) {
    if (random.chance(75)) {
      add(line, "G", i, random.in(0, 254));
    }
  }
  // ST values end at 720 and ET values start there, so no ST is above the ET of the same index.
  for (int i = 1; i <= 7; ++i) {
    add(line, "ST", i, random.in(1, 720));
  }
  for (int i = 1; i <= 7; ++i) {
    add(line, "ET", i, random.in(720, 1438));
  }
  add(line, "FGC", random.in(1, 15));
  add(line, "BGC", random.in(1, 15));
  if (random.chance(20)) {
    line += " /HOT=#";  // a control character
    line += std::to_string(random.in(1, 31));
  } else {
    line += " /HOT=";
    line += hot_key(random);
  }
  line += " /MIS=";
  line += words(random, static_cast<std::size_t>(random.in(80, 135)), 0);
  return line;
}

// An empty text gives a bare line ending. The stream is buffered, so a full disk may show up only
// in a later write or in finish.
void put(std::FILE* file, std::string_view s, const char* path) {
  if (std::fwrite(s.data(), 1, s.size(), file) != s.size() ||
      std::fwrite("\r\n", 1, 2, file) != 2) {
    std::perror(path);
    std::exit(1);
  }
}

std::FILE* create(const std::string& path) {
  // Binary mode keeps the CR LF that put writes from being translated on systems with a text mode.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  return file;
}

void finish(std::FILE* file, const std::string& path) {
  // fclose writes out what is still buffered, so its result is part of knowing that the file is
  // complete.
  if (std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "typical") != 0 && std::strcmp(argv[1], "dense") != 0)) {
    std::fputs("usage: menugen typical|dense ENTRIES BASE\n", stderr);
    return 2;
  }
  const bool dense = std::strcmp(argv[1], "dense") == 0;
  // Text that is no number gives 0; with 0 or less the loop does not run, and the command file
  // holds its first line only.
  const long entries = std::strtol(argv[2], nullptr, 10);
  const std::string display_path = std::string(argv[3]) + ".dis";
  const std::string command_path = std::string(argv[3]) + ".cmd";
  std::FILE* display = create(display_path);
  std::FILE* command = create(command_path);
  Random random(dense ? 0x5eed0002u : 0x5eed0001u);
  put(command, dense ? "14 1 Dense menu: every field set" : "14 1 Main menu", command_path.c_str());
  for (long entry = 1; entry <= entries; ++entry) {
    put(display, display_line(random, dense, entry), display_path.c_str());
    put(command, dense ? dense_entry(random) : typical_entry(random), command_path.c_str());
  }
  finish(display, display_path);
  finish(command, command_path);
  return 0;
}
