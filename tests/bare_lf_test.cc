// pageweld on text files with LF bytes that do not follow a CR, in files whose first 65,536 bytes
// hold a CR (files without one are LF-ended: line_ends_test.cc): one warning per file, printed
// where the reader passes the first such LF, and the menu exactly as the reading rules give it.
#include "tests/end_to_end.h"

namespace menu_test {
namespace {

using menu::MenuRecord;

struct BareLfCase {
  const char* name;
  std::string display;
  std::string command;
  std::string messages;  // between the banner and the final line
  std::string menu;
  std::string argument = "main";
};

TEST(BareLf, WarnsOncePerFileWhereTheFirstIsReadAndReadsAsBefore) {
  const std::string x64k(64 * 1024, 'x');
  const std::string x64k_less_1(64 * 1024 - 1, 'x');
  const BareLfCase cases[] = {
      {"only in the display file", "A\nB\r\nC\r\n", "7 0 \r\n1 /SEC=1\r\n2\r\n",
       bare_lf_warning("main.dis"),
       header(7, 0) + entry(1, "A\nB", [](MenuRecord& r) { r.SEC = 1; }) + entry(2, "C")},
      {"in the header line, before the warning of its value", "a\r\n", "7 x\ny Top\r\n1\r\n",
       bare_lf_warning("main.cmd") + "WARNING : x\ny is not a number. Value 0 used.\n",
       header(7, 0, "Top") + entry(1, "a")},
      {"in the middle of an entry line, after the warnings of the lines before it", "a\r\nb\r\n",
       "7 0 \r\n1 /XYZ=1\r\n2 /SEC=4\n5 /AGE=x\r\n",
       "WARNING : XYZ is not supported. Ignoring command.\n" + bare_lf_warning("main.cmd") +
           "WARNING : 4\n5 is not a number. Value 0 used.\n" +
           "WARNING : x is not a number. Value 0 used.\n",
       header(7, 0) + entry(1, "a") + entry(2, "b")},
      {"in blank lines skipped before a function number", "a\r\nb\r\n",
       "7 0 \r\n1 /XYZ=1\r\n\n \n5 /SEC=x\r\n",
       "WARNING : XYZ is not supported. Ignoring command.\n" + bare_lf_warning("main.cmd") +
           "WARNING : x is not a number. Value 0 used.\n",
       header(7, 0) + entry(1, "a") + entry(5, "b")},
      // The LF is the first character of the token, which is not examined: the name is "/SE".
      {"right after a function number", "a\r\n", "7 0 \r\n5\n/SEC=2\r\n",
       bare_lf_warning("main.cmd") + "WARNING : /SE is not supported. Ignoring command.\n",
       header(7, 0) + entry(5, "a")},
      {"twice in one file", "a\nb\r\nc\nd\r\n", "7 0 \r\n1\r\n2\r\n", bare_lf_warning("main.dis"),
       header(7, 0) + entry(1, "a\nb") + entry(2, "c\nd")},
      {"in a display line past the last entry", "a\r\nb\nc\r\n", "7 0 \r\n1 /SEC=1\r\n",
       bare_lf_warning("main.dis"), header(7, 0) + entry(1, "a", [](MenuRecord& r) { r.SEC = 1; })},
      {"in the skipped rest of a long display line", std::string(140, 't') + "\nu\r\nv\r\n",
       "7 0 \r\n1\r\n2\r\n", bare_lf_warning("main.dis"),
       header(7, 0) + entry(1, std::string(135, 't')) + entry(2, "v")},
      {"LF after CR only: no warning", "a\r\n\r\nb\r\n", "7 0 \r\n1\r\n\r\n2\r\n3\r\n", "",
       header(7, 0) + entry(1, "a") + entry(2, "") + entry(3, "b")},
      {"a CR at the end of a buffer load, its LF at the start of the next: no warning",
       x64k_less_1 + "\r\nb\r\n", "7 0 \r\n1\r\n2\r\n", "",
       header(7, 0) + entry(1, x64k.substr(0, 135)) + entry(2, "b")},
      {"a bare LF at the start of a buffer load", x64k + "\nb\r\nc\r\n", "7 0 \r\n1\r\n2\r\n",
       bare_lf_warning("main.dis"), header(7, 0) + entry(1, x64k.substr(0, 135)) + entry(2, "c")},
      {"after a Ctrl-Z, never read: no warning", "a\r\n\x1A\nb\n", "7 0 \r\n1\r\n\x1A\n", "",
       header(7, 0) + entry(1, "a")},
      {"a path with a directory, named as opened", "a\nb\r\n", "7 0 \r\n1\r\n",
       bare_lf_warning("menus/main.dis"), header(7, 0) + entry(1, "a\nb"), "menus/main.cmd"},
  };
  for (const BareLfCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(dir / "menus");
    const fs::path base = dir / (c.argument == "main" ? "main" : "menus/main");
    write_file(base.string() + ".dis", c.display);
    write_file(base.string() + ".cmd", c.command);
    const RunResult r = run(dir.path(), kPageweld, {c.argument});
    EXPECT_EQ(r.out, kWeldBanner + c.messages + kDone);
    EXPECT_EQ(r.status, 0);
    const std::string menu = read_file(base.string() + ".mnu");
    EXPECT_TRUE(menu == c.menu) << first_difference(menu, c.menu);
  }
}

TEST(BareLf, IsWarnedOfBeforeAFatalErrorWhenReadBeforeIt) {
  const std::pair<std::string, std::string> cases[] = {
      // Skipped before the bad function number.
      {"7 0 \r\n1\r\n\nabc\r\n", bare_lf_warning("main.cmd") + "Runtime error 106 at 0000:000A.\n"},
      // The LF that ends the bad function number is never read.
      {"7 0 \r\n1\r\nabc\n/SEC=1\r\n", "Runtime error 106 at 0000:0009.\n"},
      // Nor when its last character is the first byte of a buffer load.
      {"7 0 " + std::string(64 * 1024 - 8, 'h') + "\r\nabc\n/SEC=1\r\n",
       "Runtime error 106 at 0000:FFFE.\n"},
  };
  for (const auto& [command, messages] : cases) {
    SCOPED_TRACE(testing::Message() << "command file '" << command << "'");
    TempDir dir;
    write_file(dir / "main.dis", "a\r\nb\r\n");
    write_file(dir / "main.cmd", command);
    const RunResult r = run(dir.path(), kPageweld, {"main"});
    EXPECT_EQ(r.out, kWeldBanner + messages);
    EXPECT_EQ(r.status, 106);
  }
}

}  // namespace
}  // namespace menu_test
