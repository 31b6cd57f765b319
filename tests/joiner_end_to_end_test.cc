// pageweld run on real files: usage, opening, the header record, the join loop, fatal errors.
#include <sys/stat.h>

#include "tests/end_to_end.h"

namespace menu_test {
namespace {

using menu::MenuRecord;

const std::string kUsage =
    "PAGEWELD version 0.2\n"
    "\n"
    "Syntax: PAGEWELD [<path>\\]<Basic-file-name> \n"
    "\n"
    "[<path>\\]<Basic-File-Name> for short: BFN\n"
    "\n"
    "<bfn.DIS> = Display-File to be submerged. This file will be used\n"
    "            to create the output to the screen.\n"
    "\n"
    "<bfn.CMD> = Command-File to be submerged. This file will be used\n"
    "            to create the menu-functions.\n"
    "\n"
    "<bfn.MNU> = Menu-File to be created. This file will be the\n"
    "            result of the previous two files.\n";

// Joins `display` and `command` as main.dis and main.cmd; returns the run and the menu file.
struct Joined {
  RunResult run;
  std::string menu;
};
Joined join(std::string_view display, std::string_view command) {
  TempDir dir;
  write_file(dir / "main.dis", display);
  write_file(dir / "main.cmd", command);
  Joined joined{menu_test::run(dir.path(), kPageweld, {"main"}), {}};
  if (fs::exists(dir / "main.mnu")) {
    joined.menu = read_file(dir / "main.mnu");
  }
  return joined;
}

TEST(Pageweld, PrintsTheUsageForAnyOtherNumberOfArguments) {
  const std::vector<std::vector<std::string>> argument_lists = {{}, {"a", "b"}, {"main", "x", "y"}};
  for (const auto& args : argument_lists) {
    SCOPED_TRACE(testing::Message() << args.size() << " arguments");
    TempDir dir;
    const RunResult r = run(dir.path(), kPageweld, args);
    EXPECT_EQ(r.out, kUsage);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

TEST(Pageweld, JoinsAHeaderAndEntriesIntoRecords) {
  const Joined j = join(crlf_lines({"\x1b[1;33m1\x1b[0m Read", "2 Write"}),
                        crlf_lines({"14 1 Main = top menu", "5 /SEC=10 /HOT=1 /MIS=MAIL", "3 /N1=0"}));
  EXPECT_EQ(j.run.out, kWeldBanner + kDone);
  EXPECT_EQ(j.run.status, 0);
  EXPECT_EQ(j.menu, record([](MenuRecord& r) {
                      r.function = 14, r.FGC = 14, r.BGC = 1, r.text.assign("Main = top menu");
                    }) + record([](MenuRecord& r) {
                      r.function = 5, r.SEC = 10, r.HOT.assign("1"), r.MIS.assign("MAIL");
                      r.text.assign("\x1b[1;33m1\x1b[0m Read");
                    }) + record([](MenuRecord& r) {
                      r.function = 3, r.N[0] = 0, r.text.assign("2 Write");
                    }));
}

struct HeaderCase {
  std::string line;
  int function_and_fgc;
  int bgc;
  std::string text;
  std::string warnings;
};

TEST(Pageweld, ReadsTheHeaderLine) {
  const HeaderCase cases[] = {
      {"7", 7, 0, "", ""},
      {"7 ", 7, 0, "", "WARNING :  is not a number. Value 0 used.\n"},
      {"7  3 menu", 7, 0, "3 menu", "WARNING :  is not a number. Value 0 used.\n"},
      {"14 1 Main = top menu", 14, 1, "Main = top menu", ""},
      {"x 1 hello", 0, 1, "hello", "WARNING : x is not a number. Value 0 used.\n"},
      {"$10F -1 " + std::string(140, 'h'), 15, 255, std::string(135, 'h'), ""},
      {"", 0, 0, "", "WARNING :  is not a number. Value 0 used.\n"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "header line '" << c.line << "'");
    const Joined j = join("", c.line + "\r\n");
    EXPECT_EQ(j.run.out, kWeldBanner + c.warnings + kDone);
    EXPECT_EQ(j.menu, record([&](MenuRecord& r) {
                r.function = r.FGC = static_cast<std::uint8_t>(c.function_and_fgc);
                r.BGC = static_cast<std::uint8_t>(c.bgc);
                r.text.assign(c.text);
              }));
  }
}

struct LoopCase {
  const char* name;
  std::string display;
  std::string command;
  std::vector<std::pair<int, std::string>> entries;  // function and text of each entry record
};

TEST(Pageweld, PairsDisplayLinesWithEntryLines) {
  const std::string header = "7 0 \r\n";
  const LoopCase cases[] = {
      {"as many display lines as entries", crlf_lines({"a", "b", "c"}),
       header + crlf_lines({"1 /SEC=1", "2 /SEC=1", "3 /SEC=1"}), {{1, "a"}, {2, "b"}, {3, "c"}}},
      {"fewer display lines", crlf_lines({"a"}), header + crlf_lines({"1 /SEC=1", "2 /SEC=1", "3 /SEC=1"}),
       {{1, "a"}, {2, ";"}, {3, ";"}}},
      {"more display lines", crlf_lines({"a", "b", "c", "d", "e"}), header + crlf_lines({"1 /SEC=1", "2 /SEC=1"}),
       {{1, "a"}, {2, "b"}}},
      {"option-less last line with its line end", crlf_lines({"a", "b"}), header + crlf_lines({"1", "3"}),
       {{1, "a"}, {3, "b"}}},
      {"option-less last line without a line end", crlf_lines({"a"}), header + "3", {{3, "a"}}},
      {"empty lines between and after entries", crlf_lines({"a", "b", "c"}),
       header + "1 /SEC=1\r\n\r\n\r\n  \t\r\n2 /SEC=1\r\n\r\n\r\n", {{1, "a"}, {2, "b"}}},
      {"header only", crlf_lines({"a"}), header, {}},
      {"no display file content", "", header + crlf_lines({"4 /SEC=1"}), {{4, ";"}}},
      {"Ctrl-Z ends both files", "a\r\n\x1A" "b\r\n", header + "1 /SEC=1\r\n2\x1A" "3 /SEC=1\r\n",
       {{1, "a"}, {2, ";"}}},
      {"bare LF is part of a line", "a\nb\r\nc\r\n", header + "1 /SEC=1\n2 /SEC=1\r\n",
       {{1, "a\nb"}}},
      {"function numbers in every form", "", header + crlf_lines({"$FF", "-1", "+2", "256", "0001"}),
       {{255, ";"}, {255, ";"}, {2, ";"}, {0, ";"}, {1, ";"}}},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Joined j = join(c.display, c.command);
    EXPECT_EQ(j.run.status, 0);
    ASSERT_EQ(j.menu.size(), (c.entries.size() + 1) * menu::kRecordSize);
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "entry " << i + 1);
      const MenuRecord r = record_at(j.menu, i + 1);
      EXPECT_EQ(r.function, c.entries[i].first);
      EXPECT_EQ(r.text.view(), c.entries[i].second);
    }
  }
}

TEST(Pageweld, EmptyCommandFileGivesAnEmptyMenu) {
  const Joined j = join(crlf_lines({"a", "b"}), "");
  EXPECT_EQ(j.run.out, kWeldBanner + kDone);
  EXPECT_EQ(j.run.status, 0);
  EXPECT_EQ(j.menu, "");
}

TEST(Pageweld, ReadsEntryLinesUpTo4096Characters) {
  std::string line = "5";
  for (int i = 0; i < 200; ++i) {
    line += " /SEC=1";  // past character 255
  }
  line += " /AGE=9";
  const Joined j = join("", "7 0 \r\n" + line + "\r\n" + "6 " + std::string(5000, 'x') + " /AGE=1\r\n");
  ASSERT_EQ(j.menu.size(), 3 * menu::kRecordSize);
  EXPECT_EQ(record_at(j.menu, 1).AGE, 9);
  EXPECT_EQ(record_at(j.menu, 2).AGE, 0);  // cut at 4096: the token is lost
  EXPECT_EQ(record_at(j.menu, 2).function, 6);
}

TEST(Pageweld, FunctionNumberThatIsNotANumberIsFatal106AtItsOffset) {
  const std::string command = "7 0 \r\n1 /SEC=1\r\n2\r\n\r\n  abc /SEC=5\r\n4 /SEC=1\r\n";
  const Joined j = join(crlf_lines({"a", "b", "c", "d"}), command);
  EXPECT_EQ(j.run.status, 106);
  char location[16];
  std::snprintf(location, sizeof location, "0000:%04zX", command.find("abc"));
  EXPECT_EQ(j.run.out, kWeldBanner + "Runtime error 106 at " + location + ".\n");
  // The header and the two entries before the bad one are in the menu file, nothing more.
  EXPECT_EQ(j.menu.size(), 3 * menu::kRecordSize);
  EXPECT_EQ(record_at(j.menu, 2).function, 2);
}

TEST(Pageweld, FullDeviceIsFatal101) {
  TempDir dir;
  write_file(dir / "main.dis", "a\r\n");
  write_file(dir / "main.cmd", "7 0 \r\n1 /SEC=1\r\n");
  fs::create_symlink("/dev/full", dir / "main.mnu");
  const RunResult r = run(dir.path(), kPageweld, {"main"});
  EXPECT_EQ(r.out, kWeldBanner + "Runtime error 101 at 0000:0000.\n");
  EXPECT_EQ(r.status, 101);
}

struct OpenCase {
  const char* name;
  std::function<void(const TempDir&)> prepare;
  std::string message;
  int status;
};

TEST(Pageweld, ReportsTheFirstFileThatDoesNotOpenAndTouchesNoOther) {
  const auto both = [](const TempDir& d) {
    write_file(d / "main.dis", "a\r\n");
    write_file(d / "main.cmd", "7 0 \r\n");
  };
  const OpenCase cases[] = {
      {"no display file", [](const TempDir& d) { write_file(d / "main.cmd", "7\r\n"); },
       "Error occred opening : main.dis\n", ENOENT},
      {"no command file", [](const TempDir& d) { write_file(d / "main.dis", "a\r\n"); },
       "Error occred opening : main.cmd\n", ENOENT},
      {"display file is a directory",
       [](const TempDir& d) { fs::create_directory(d / "main.dis"), write_file(d / "main.cmd", "7\r\n"); },
       "Error occred opening : main.dis\n", EISDIR},
      {"command file is a directory",
       [](const TempDir& d) { write_file(d / "main.dis", "a\r\n"), fs::create_directory(d / "main.cmd"); },
       "Error occred opening : main.cmd\n", EISDIR},
      {"menu file is a directory", [&](const TempDir& d) { both(d), fs::create_directory(d / "main.mnu"); },
       "Error occred opening : main.mnu\n", EISDIR},
      {"menu file in a missing directory",
       [&](const TempDir& d) { both(d), fs::create_symlink("missing/main.mnu", d / "main.mnu"); },
       "Error occred opening : main.mnu\n", ENOENT},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.prepare(dir);
    const bool had_menu = fs::exists(fs::symlink_status(dir / "main.mnu"));
    const RunResult r = run(dir.path(), kPageweld, {"main"});
    EXPECT_EQ(r.out, kWeldBanner + c.message);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(fs::exists(fs::symlink_status(dir / "main.mnu")), had_menu);
    if (fs::is_regular_file(dir / "main.cmd")) {
      EXPECT_NE(read_file(dir / "main.cmd"), "");
    }
  }
}

TEST(Pageweld, FormsThePathsFromTheLastComponentOfTheArgument) {
  const std::pair<std::string, std::string> cases[] = {
      {"MAIN", "MAIN"},
      {"MAIN.MNU", "MAIN"},
      {"menu.old.mnu", "menu"},
      {"my.dir/main.cmd", "my.dir/main"},
      {"./my.dir/main", "my.dir/main"},
  };
  for (const auto& [argument, base] : cases) {
    SCOPED_TRACE(argument);
    TempDir dir;
    fs::create_directory(dir / "my.dir");
    write_file(dir / (base + ".dis"), "a\r\n");
    write_file(dir / (base + ".cmd"), "7 0 \r\n1 /SEC=1\r\n");
    const RunResult r = run(dir.path(), kPageweld, {argument});
    EXPECT_EQ(r.out, kWeldBanner + kDone);
    EXPECT_EQ(fs::file_size(dir / (base + ".mnu")), 2 * menu::kRecordSize);
  }
}

}  // namespace
}  // namespace menu_test
