// pageweld on text files as editors and tools write them: LF-only files (decided by their first
// 65,536 bytes), CR runs before an LF (one line end), CR runs without an LF (a line end each);
// each joined and compared byte for byte with the menu the author meant.
#include "tests/end_to_end.h"

namespace menu_test {
namespace {

using menu::MenuRecord;

// Every CR LF of `text` as `line_end`.
std::string with_line_ends(std::string_view text, std::string_view line_end) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "\r\n") {
      out += line_end;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

struct JoinCase {
  const char* name;
  std::string display;
  std::string command;
  std::string messages;  // between the banner and the final line
  std::string menu;
};

void expect_joins(const JoinCase& c) {
  SCOPED_TRACE(c.name);
  TempDir dir;
  write_file(dir / "main.dis", c.display);
  write_file(dir / "main.cmd", c.command);
  const RunResult r = run(dir.path(), kPageweld, {"main"});
  EXPECT_EQ(r.out, kWeldBanner + c.messages + kDone);
  EXPECT_EQ(r.status, 0);
  const std::string menu = read_file(dir / "main.mnu");
  EXPECT_TRUE(menu == c.menu) << first_difference(menu, c.menu);
}

const auto kSec10 = [](MenuRecord& r) { r.SEC = 10; };
const auto kAge1 = [](MenuRecord& r) { r.AGE = 1; };

TEST(LineEnds, FilesWrittenWithOtherLineEndsJoinToTheMenuMeant) {
  // What every row means: a header, "Read" with SEC 10, "Write" with AGE 1.
  const std::string meant =
      header(7, 0, "Main") + entry(5, "Read", kSec10) + entry(3, "Write", kAge1);
  const std::string display = "Read\r\nWrite\r\n";
  const std::string command = "7 0 Main\r\n5 /SEC=10\r\n3 /AGE=1\r\n";
  const JoinCase cases[] = {
      {"CR LF", display, command, "", meant},
      // Python's write(), vim with ff=unix, dos2unix, a git checkout.
      {"LF only", with_line_ends(display, "\n"), with_line_ends(command, "\n"), "", meant},
      {"LF only, no line end at the end", "Read\nWrite", "7 0 Main\n5 /SEC=10\n3 /AGE=1", "",
       meant},
      {"LF only, the last entry without options", "Read\nWrite\n", "7 0 Main\n5 /SEC=10\n3\n", "",
       header(7, 0, "Main") + entry(5, "Read", kSec10) + entry(3, "Write")},
      {"LF only, blank lines between entries", "Read\nWrite\n",
       "7 0 Main\n\n5 /SEC=10\n\n\n3 /AGE=1\n", "", meant},
      {"LF only, an empty display line", "\nWrite\n", "7 0 Main\n5 /SEC=10\n3 /AGE=1\n", "",
       header(7, 0, "Main") + entry(5, "", kSec10) + entry(3, "Write", kAge1)},
      // sed 's/$/\r/' or :set ff=dos on a file that already ends its lines in CR LF, once or twice.
      {"CR CR LF", with_line_ends(display, "\r\r\n"), with_line_ends(command, "\r\r\n"), "", meant},
      {"CR CR CR LF", with_line_ends(display, "\r\r\r\n"), with_line_ends(command, "\r\r\r\n"), "",
       meant},
      {"CR CR LF in the display file only", with_line_ends(display, "\r\r\n"), command, "", meant},
      {"mixed CR LF and CR CR LF", "Read\r\r\nWrite\r\n",
       "7 0 Main\r\n5 /SEC=10\r\r\r\n3 /AGE=1\r\n", "", meant},
      // A CR run that no LF follows is a line end per CR, as always.
      {"CR CR without an LF", "Read\r\rWrite\r", "7 0 Main\r\r5 /SEC=10\r\r3 /AGE=1\r\r1\r", "",
       header(7, 0, "Main") + entry(5, "Read", kSec10) + entry(3, "", kAge1) + entry(1, "Write")},
      {"CR CR before a Ctrl-Z", "Read\r\r\x1A\n", "7 0 Main\r\n5 /SEC=10\r\n3 /AGE=1\r\n", "",
       header(7, 0, "Main") + entry(5, "Read", kSec10) + entry(3, "", kAge1)},
      // A file whose first 65,536 bytes hold a CR keeps the old rules, warning included.
      {"CR LF with bare LFs later", "Read\r\nWrite\nmore\r\n", command, bare_lf_warning("main.dis"),
       header(7, 0, "Main") + entry(5, "Read", kSec10) + entry(3, "Write\nmore", kAge1)},
      // A Ctrl-Z ends the sample too: the LF after it is never read.
      {"Ctrl-Z before any LF", "Read\x1A\nWrite\n", command, "",
       header(7, 0, "Main") + entry(5, "Read", kSec10) + entry(3, ";", kAge1)},
      {"LF-ended command file, Ctrl-Z inside an entry line", "Read\nWrite\n",
       "7 0 Main\n5 /SEC=10\n3 /AGE=1\x1A\n1 /SEC=1\n", "", meant},
  };
  for (const JoinCase& c : cases) {
    expect_joins(c);
  }
}

TEST(LineEnds, TheFirst65536BytesDecideWhetherAnLfEndsALine) {
  // An LF-only display file but for its second line, whose CR LF stands at `cr` (0-based),
  // and a CR line and a CR CR LF line after it.
  const auto display = [](std::size_t cr) {
    return "a\n" + std::string(cr - 2, 'b') + "\r\nc\rd\r\r\ne\n";
  };
  const std::string command = "7 0 \r\n1\r\n2\r\n3\r\n4\r\n5\r\n";
  const std::string b135(135, 'b');
  const JoinCase cases[] = {
      // The last byte of the sample: old rules, the LFs are characters.
      {"CR at offset 65,535", display(65535), command, bare_lf_warning("main.dis"),
       header(7, 0) + entry(1, ("a\n" + b135).substr(0, 135)) + entry(2, "c") + entry(3, "d") +
           entry(4, "e\n") + entry(5, ";")},
      // The first byte past it: LF-ended, and a CR still ends a line, with the CRs and the LF
      // right after it.
      {"CR at offset 65,536", display(65536), command, "",
       header(7, 0) + entry(1, "a") + entry(2, b135) + entry(3, "c") + entry(4, "d") +
           entry(5, "e")},
      // A Ctrl-Z in the sample ends it: the CR after it does not count, nor is it read.
      {"Ctrl-Z before the CR", "a\nb\n\x1A\r\n", command, "",
       header(7, 0) + entry(1, "a") + entry(2, "b") + entry(3, ";") + entry(4, ";") +
           entry(5, ";")},
  };
  for (const JoinCase& c : cases) {
    expect_joins(c);
  }
}

TEST(LineEnds, CrRunsAreCountedAcrossBufferLoads) {
  // Runs longer than a buffer load of 64 KiB, with and without an LF after them.
  const std::string many_crs(70000, '\r');
  const std::string command = "7 0 \r\n1\r\n2\r\n3\r\n4\r\n";
  const JoinCase cases[] = {
      {"70,000 CRs and an LF", "a" + many_crs + "\nb\r\n", command, "",
       header(7, 0) + entry(1, "a") + entry(2, "b") + entry(3, ";") + entry(4, ";")},
      {"70,000 CRs and no LF", "a" + many_crs + "b\r\n", command, "",
       header(7, 0) + entry(1, "a") + entry(2, "") + entry(3, "") + entry(4, "")},
      // The command file's CRs are skipped on the way to a function number; a bad one after
      // them is reported where it stands.
      {"a run of CRs between entry lines", "a\r\nb\r\n", "7 0 \r\n1" + many_crs + "2 /SEC=10\r\n",
       "", header(7, 0) + entry(1, "a") + entry(2, "b", kSec10)},
  };
  for (const JoinCase& c : cases) {
    expect_joins(c);
  }
}

TEST(LineEnds, ABadFunctionNumberAfterLoneCrsIsReportedWhereItStands) {
  const std::pair<std::string, std::string> cases[] = {
      {"7 0 \r\n1\r\r\rabc\r\n", "Runtime error 106 at 0000:000A.\n"},
      {"7 0 \r\n1" + std::string(70000, '\r') + "abc\r\n", "Runtime error 106 at 0001:1177.\n"},
      {"7 0 \n1\n\nabc\n", "Runtime error 106 at 0000:0008.\n"},
  };
  for (const auto& [command, messages] : cases) {
    SCOPED_TRACE(testing::Message() << "command file of " << command.size() << " bytes");
    TempDir dir;
    write_file(dir / "main.dis", "a\r\nb\r\n");
    write_file(dir / "main.cmd", command);
    const RunResult r = run(dir.path(), kPageweld, {"main"});
    EXPECT_EQ(r.out, kWeldBanner + messages);
    EXPECT_EQ(r.status, 106);
    EXPECT_FALSE(fs::exists(dir / "main.mnu"));
  }
}

// The bundled examples with LF line ends, and with CR CR LF, join to the same bytes as they are.
TEST(LineEnds, TheExamplesJoinAlikeWithAnyLineEnds) {
  for (const char* name : {"main", "welcome"}) {
    SCOPED_TRACE(name);
    const std::string display = read_file(fs::path(EXAMPLES_DIR) / (std::string(name) + ".dis"));
    const std::string command = read_file(fs::path(EXAMPLES_DIR) / (std::string(name) + ".cmd"));
    TempDir dir;
    write_file(dir / "as_is.dis", display);
    write_file(dir / "as_is.cmd", command);
    const RunResult as_is = run(dir.path(), kPageweld, {"as_is"});
    ASSERT_EQ(as_is.status, 0);
    for (const char* line_end : {"\n", "\r\r\n"}) {
      write_file(dir / "other.dis", with_line_ends(display, line_end));
      write_file(dir / "other.cmd", with_line_ends(command, line_end));
      const RunResult other = run(dir.path(), kPageweld, {"other"});
      EXPECT_EQ(other.out, as_is.out);
      EXPECT_EQ(other.status, 0);
      EXPECT_EQ(read_file(dir / "other.mnu"), read_file(dir / "as_is.mnu"));
    }
  }
}

}  // namespace
}  // namespace menu_test
