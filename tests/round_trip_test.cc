// Round trips through both programs: any menu the joiner writes splits and joins back to the
// same bytes (colours above 15 in entries come back as their low four bits), and the bundled
// example splits back to its own text files.
#include <array>
#include <random>
#include <vector>

#include "formats/option_table.h"
#include "tests/end_to_end.h"

namespace menu_test {
namespace {

// The option table's rows that take a number (all but HOT and MIS).
const std::vector<std::size_t> kNumberRows = [] {
  std::vector<std::size_t> rows;
  for (std::size_t row = 0; row < std::size(menu::kOptions); ++row) {
    if (menu::kOptions[row].is_number()) {
      rows.push_back(row);
    }
  }
  return rows;
}();

class MenuGenerator {
 public:
  explicit MenuGenerator(unsigned seed) : rng_(seed) {}

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }

  // Any bytes but the CR that ends a line and the Ctrl-Z that ends a file.
  std::string text(int max_length) {
    std::string s(static_cast<std::size_t>(pick(0, max_length)), ' ');
    for (char& c : s) {
      do {
        c = static_cast<char>(pick(0, 255));
      } while (c == '\r' || c == '\x1A');
    }
    return s;
  }

  std::string number() {
    switch (pick(0, 4)) {
      case 0:
        return std::to_string(pick(0, 300));
      case 1:
        return std::to_string(pick(-70000, 70000));
      case 2:
        return std::to_string(pick(-2147483647, 2147483647));
      case 3: {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%s$%X", chance(20) ? "-" : "",
                      static_cast<unsigned>(pick(0, 2147483647)) * 2u + 1u);
        return hex;
      }
      default:
        return "$80000000";
    }
  }

  // The name of a numeric row of the option table, with an index in range for an array.
  std::string option_name(std::size_t row) {
    std::string name(menu::kOptions[row].name);
    if (menu::kOptions[row].kind != menu::OptionKind::kScalar) {
      name += std::to_string(pick(1, static_cast<int>(menu::kOptions[row].count)));
    }
    for (char& c : name) {
      if (chance(30) && c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    return name;
  }

  std::string entry_line() {
    std::string line = chance(90) ? std::to_string(pick(0, 255)) : number();
    const int options = pick(0, 10);
    for (int i = 0; i < options; ++i) {
      const std::size_t row =
          kNumberRows[static_cast<std::size_t>(pick(0, static_cast<int>(kNumberRows.size()) - 1))];
      line += std::string(static_cast<std::size_t>(pick(1, 3)), ' ') + "/" + option_name(row) +
              "=" + number();
    }
    if (chance(60)) {
      if (chance(50)) {
        line += " /HOT=#" + std::to_string(pick(0, 255));
      } else {
        char c;
        do {
          c = static_cast<char>(pick(33, 255));
        } while (c == '#' || c == '\x1A');
        line += std::string(" /HOT=") + c;
      }
    }
    if (chance(60)) {
      line += " /MIS=" + text(160);
    }
    return line;
  }

  // A display file and a command file of up to `entries` entries.
  std::pair<std::string, std::string> menu(int entries) {
    std::string display;
    std::string command = std::to_string(pick(0, 255)) + " " + std::to_string(pick(0, 255)) + " " +
                          text(150) + "\r\n";
    const int display_lines = pick(0, entries + 2);
    for (int i = 0; i < display_lines; ++i) {
      display += text(160) + "\r\n";
    }
    const int n = pick(0, entries);
    for (int i = 0; i < n; ++i) {
      command += entry_line() + (chance(90) ? "\r\n" : "\r\n\r\n");
    }
    return {display, command};
  }

 private:
  std::mt19937 rng_;
};

// True when an LF stands anywhere but right after a CR.
bool has_bare_lf(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
      return true;
    }
  }
  return false;
}

std::string masked_colours(std::string menu) {
  for (std::size_t at = menu::kRecordSize; at + menu::kRecordSize <= menu.size();
       at += menu::kRecordSize) {
    menu[at + menu::offset::FGC] &= 0x0F;
    menu[at + menu::offset::BGC] &= 0x0F;
  }
  return menu;
}

TEST(RoundTrip, EveryJoinedMenuSplitsAndJoinsBackToTheSameBytes) {
  MenuGenerator generator(20261221);
  for (int m = 0; m < 60; ++m) {
    SCOPED_TRACE(testing::Message() << "menu " << m);
    const auto [display, command] = generator.menu(m < 50 ? 12 : 60);
    TempDir dir;
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "b");
    write_file(dir / "a/m.dis", display);
    write_file(dir / "a/m.cmd", command);
    ASSERT_EQ(run(dir.path(), kPageweld, {"a/m"}).status, 0);
    ASSERT_EQ(run(dir.path(), kPagesnip, {"a/m"}).status, 0);
    fs::copy_file(dir / "a/m.dis", dir / "b/m.dis");
    fs::copy_file(dir / "a/m.cmd", dir / "b/m.cmd");
    // The canonical form reads without a warning, but for the bare LF warning of a file whose
    // texts hold an LF: the split writes every byte of a text as it is.
    const RunResult rejoin = run(dir.path(), kPageweld, {"b/m"});
    std::string rest = rejoin.out;
    for (const char* file : {"b/m.dis", "b/m.cmd"}) {
      const std::string warning =
          "WARNING : " + std::string(file) + " has a bare LF. Only CR ends a line.\n";
      const std::size_t at = rest.find(warning);
      EXPECT_EQ(at != std::string::npos, has_bare_lf(read_file(dir / file))) << file;
      if (at != std::string::npos) {
        rest.erase(at, warning.size());
      }
    }
    EXPECT_EQ(rest, kWeldBanner + kDone);
    const std::string first = read_file(dir / "a/m.mnu");
    const std::string again = read_file(dir / "b/m.mnu");
    const std::string expected = masked_colours(first);
    EXPECT_TRUE(again == expected) << first_difference(again, expected);
    ASSERT_EQ(run(dir.path(), kPagesnip, {"b/m"}).status, 0);
    for (const char* file : {"m.dis", "m.cmd"}) {
      const std::string resplit = read_file(dir / "b" / file);
      const std::string split = read_file(dir / "a" / file);
      EXPECT_TRUE(resplit == split) << file << ": " << first_difference(resplit, split);
    }
  }
}

TEST(RoundTrip, TheExampleMenuSplitsBackToItsOwnText) {
  TempDir dir;
  for (const char* ext : {".dis", ".cmd"}) {
    fs::copy_file(fs::path(EXAMPLES_DIR) / ("main" + std::string(ext)),
                  dir / ("main" + std::string(ext)));
  }
  const RunResult join = run(dir.path(), kPageweld, {"main"});
  EXPECT_EQ(join.out, kWeldBanner + kDone);
  const std::string menu = read_file(dir / "main.mnu");
  EXPECT_EQ(menu.size(), 13 * menu::kRecordSize);
  fs::rename(dir / "main.dis", dir / "original.dis");
  fs::rename(dir / "main.cmd", dir / "original.cmd");
  const RunResult split = run(dir.path(), kPagesnip, {"main"});
  EXPECT_EQ(split.out, kSnipBanner + kDone);
  EXPECT_EQ(read_file(dir / "main.dis"), read_file(dir / "original.dis"));
  EXPECT_EQ(read_file(dir / "main.cmd"), read_file(dir / "original.cmd"));
  EXPECT_EQ(run(dir.path(), kPageweld, {"main"}).status, 0);
  EXPECT_EQ(read_file(dir / "main.mnu"), menu);
}

}  // namespace
}  // namespace menu_test
