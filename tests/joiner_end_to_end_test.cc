// pageweld run on real files: opening, the header record, the join loop, fatal errors.
#include <sys/stat.h>

#include "tests/end_to_end.h"

namespace menu_test {
namespace {

using menu::MenuRecord;

// Joins `display` and `command` as main.dis and main.cmd; returns the run and the menu file.
struct Joined {
  // Console output and exit status of the pageweld run. `join` checks neither, so each test must
  // assert on them itself.
  RunResult run;
  std::string menu;
  // Tells a missing menu from an empty one: `menu` is "" in both cases, yet an empty command file
  // gives an empty menu and a failed join gives none.
  bool menu_exists = false;
};
// Each call works in its own directory and reads the menu into memory before returning. A test
// that needs other files in place before the run cannot use this and sets up its own TempDir.
Joined join(std::string_view display, std::string_view command) {
  TempDir dir;
  write_file(dir / "main.dis", display);
  write_file(dir / "main.cmd", command);
  Joined joined{menu_test::run(dir.path(), kPageweld, {"main"}), {}};
  if (fs::exists(dir / "main.mnu")) {
    joined.menu = read_file(dir / "main.mnu");
    joined.menu_exists = true;
  }
  return joined;
}

// The first command line becomes the header record and takes no display line. The two entry lines
// after it pair with the two display lines in order: function 5 gets the "Read" line, function 3
// the "2 Write" line.
TEST(Pageweld, JoinsAHeaderAndEntriesIntoRecords) {
  const Joined j =
      join(crlf_lines({"\x1b[1;33m1\x1b[0m Read", "2 Write"}),
           crlf_lines({"14 1 Main = top menu", "5 /SEC=10 /HOT=1 /MIS=MAIL", "3 /N1=0"}));
  EXPECT_EQ(j.run.out, kWeldBanner + kDone);
  EXPECT_EQ(j.run.status, 0);
  // The whole file is compared as one byte string, so a wrong order, an extra record or a stray
  // value in a field not named here also fails.
  EXPECT_EQ(j.menu, record([](MenuRecord& r) {
                      r.function = 14, r.FGC = 14, r.BGC = 1, r.text.assign("Main = top menu");
                    }) + record([](MenuRecord& r) {
                      r.function = 5, r.SEC = 10, r.HOT.assign("1"), r.MIS.assign("MAIL");
                      r.text.assign("\x1b[1;33m1\x1b[0m Read");
                    }) + record([](MenuRecord& r) {
                      r.function = 3, r.N[0] = 0, r.text.assign("2 Write");
                    }));
}

// One header line, given without its line end, with the fields it must produce and the warnings it
// must print between the banner and the final line.
struct HeaderCase {
  std::string line;
  // The first number of the header goes to both `function` and `FGC`, so one expected value serves
  // for the two fields.
  int function_and_fgc;
  int bgc;
  std::string text;
  std::string warnings;
};

// One space ends each number. "7" alone leaves BGC at 0 silently, but "7 " starts a second, empty
// number and warns. In "7  3 menu" the second space ends that empty number, so "3 menu" is all
// text. Numbers keep their low byte: $10F is 271, stored as 15, and -1 is stored as 255. A text of
// 140 characters is cut to 135.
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
    // With no entry lines after the header, the menu must be exactly one record.
    const Joined j = join("", c.line + "\r\n");
    EXPECT_EQ(j.run.out, kWeldBanner + c.warnings + kDone);
    EXPECT_EQ(j.menu, record([&](MenuRecord& r) {
                r.function = r.FGC = static_cast<std::uint8_t>(c.function_and_fgc);
                r.BGC = static_cast<std::uint8_t>(c.bgc);
                r.text.assign(c.text);
              }));
  }
}

// A pair of input files and the entry records they must give, the header record not counted.
struct LoopCase {
  const char* name;
  std::string display;
  std::string command;
  std::vector<std::pair<int, std::string>> entries;  // function and text of each entry record
};

// A display line is used up only by an entry that makes a record: blank command lines take none,
// so "b" still goes to function 2 after three of them. Entries left without a display line get ";"
// as text, and surplus display lines are dropped.
TEST(Pageweld, PairsDisplayLinesWithEntryLines) {
  const std::string header = "7 0 \r\n";
  // Function numbers keep their low byte, so 256 gives 0 and -1 gives 255. With 31 zeros the 7 is
  // the 32nd character and counts; with 32 zeros it is the 33rd and the result is 0. The literals
  // around \x1A are split because a hex escape takes every hex digit that follows: "\x1Ab" would
  // be read as a single escape.
  const LoopCase cases[] = {
      {"as many display lines as entries",
       crlf_lines({"a", "b", "c"}),
       header + crlf_lines({"1 /SEC=1", "2 /SEC=1", "3 /SEC=1"}),
       {{1, "a"}, {2, "b"}, {3, "c"}}},
      {"fewer display lines",
       crlf_lines({"a"}),
       header + crlf_lines({"1 /SEC=1", "2 /SEC=1", "3 /SEC=1"}),
       {{1, "a"}, {2, ";"}, {3, ";"}}},
      {"more display lines",
       crlf_lines({"a", "b", "c", "d", "e"}),
       header + crlf_lines({"1 /SEC=1", "2 /SEC=1"}),
       {{1, "a"}, {2, "b"}}},
      {"option-less last line with its line end",
       crlf_lines({"a", "b"}),
       header + crlf_lines({"1", "3"}),
       {{1, "a"}, {3, "b"}}},
      {"option-less last line without a line end", crlf_lines({"a"}), header + "3", {{3, "a"}}},
      {"empty lines between and after entries",
       crlf_lines({"a", "b", "c"}),
       header + "1 /SEC=1\r\n\r\n\r\n  \t\r\n2 /SEC=1\r\n\r\n\r\n",
       {{1, "a"}, {2, "b"}}},
      {"header only", crlf_lines({"a"}), header, {}},
      {"no display file content", "", header + crlf_lines({"4 /SEC=1"}), {{4, ";"}}},
      {"Ctrl-Z ends both files",
       "a\r\n\x1A"
       "b\r\n",
       header + "1 /SEC=1\r\n2\x1A"
                "3 /SEC=1\r\n",
       {{1, "a"}, {2, ";"}}},
      {"bare LF is part of a line",
       "a\nb\r\nc\r\n",
       header + "1 /SEC=1\n2 /SEC=1\r\n",
       {{1, "a\nb"}}},
      {"function numbers in every form",
       "",
       header + crlf_lines({"$FF", "-1", "+2", "256", "0001"}),
       {{255, ";"}, {255, ";"}, {2, ";"}, {0, ";"}, {1, ";"}}},
      // Only the first 32 characters of the number count.
      {"long function numbers",
       "",
       header + crlf_lines({std::string(31, '0') + "7", std::string(32, '0') + "7"}),
       {{7, ";"}, {0, ";"}}},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Joined j = join(c.display, c.command);
    EXPECT_EQ(j.run.status, 0);
    // The extra one is the header record. A wrong size must stop the test here, since the loop
    // below reads records by position.
    ASSERT_EQ(j.menu.size(), (c.entries.size() + 1) * menu::kRecordSize);
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "entry " << i + 1);
      // Record 0 is the header, so entry i is found at i + 1.
      const MenuRecord r = record_at(j.menu, i + 1);
      EXPECT_EQ(r.function, c.entries[i].first);
      EXPECT_EQ(r.text.view(), c.entries[i].second);
    }
  }
}

// Lines are read from the file's buffer where they lie whole in it, and across two reads of
// it otherwise: every entry comes out the same.
TEST(Pageweld, JoinsEntryLinesThatCrossAFileReadAlike) {
  std::string display;
  std::string command = "7 0 \r\n";
  constexpr int kEntries = 12000;  // some 200 KiB of each file: several reads of 64 KiB
  // Each line carries values worked out from its own number, so a piece lost or doubled at a read
  // boundary shows up in the record. Entry 33 is "33 /SEC=33 /N2=33". The line lengths vary, so
  // the boundaries do not keep falling at the same place in a line.
  for (int i = 1; i <= kEntries; ++i) {
    display += "line " + std::to_string(i) + "\r\n";
    command += std::to_string(i % 200) + " /SEC=" + std::to_string(i) + " /N" +
               std::to_string(i % 32 + 1) + "=" + std::to_string(i % 250) + "\r\n";
  }
  const Joined j = join(display, command);
  EXPECT_EQ(j.run.status, 0);
  ASSERT_EQ(j.menu.size(), (kEntries + 1) * menu::kRecordSize);
  for (int i = 1; i <= kEntries; ++i) {
    const MenuRecord r = record_at(j.menu, static_cast<std::size_t>(i));
    // Starts from a default record, so the comparison also catches a value that leaks in from a
    // neighbouring line.
    MenuRecord expected;
    expected.function = static_cast<std::uint8_t>(i % 200);
    expected.text.assign("line " + std::to_string(i));
    expected.SEC = static_cast<std::uint16_t>(i);
    // Options N1 to N32 are stored at indexes 0 to 31. The line was written with i % 32 + 1, so
    // the index is i % 32.
    expected.N[static_cast<std::size_t>(i % 32)] = static_cast<std::uint8_t>(i % 250);
    // Stops at the first bad entry, because one slipped line would make thousands of later ones
    // fail too.
    ASSERT_EQ(r, expected) << "entry " << i;
  }
}

// A command file of no bytes has no header line at all, so there is no record and no warning. That
// differs from an empty header line with its line end, which gives a warning and one record.
TEST(Pageweld, EmptyCommandFileGivesAnEmptyMenu) {
  const Joined j = join(crlf_lines({"a", "b"}), "");
  EXPECT_EQ(j.run.out, kWeldBanner + kDone);
  EXPECT_EQ(j.run.status, 0);
  EXPECT_EQ(j.menu, "");
}

// The first entry line is 1 + 200 * 7 + 7 = 1408 characters, so its last option lies past 255 but
// within the limit. In the second, "/AGE=1" begins after more than 5000 characters and is cut off,
// while the entry still gets its record.
TEST(Pageweld, ReadsEntryLinesUpTo4096Characters) {
  std::string line = "5";
  for (int i = 0; i < 200; ++i) {
    line += " /SEC=1";  // past character 255
  }
  line += " /AGE=9";
  const Joined j =
      join("", "7 0 \r\n" + line + "\r\n" + "6 " + std::string(5000, 'x') + " /AGE=1\r\n");
  ASSERT_EQ(j.menu.size(), 3 * menu::kRecordSize);
  EXPECT_EQ(record_at(j.menu, 1).AGE, 9);
  EXPECT_EQ(record_at(j.menu, 2).AGE, 0);  // cut at 4096: the token is lost
  EXPECT_EQ(record_at(j.menu, 2).function, 6);
}

// Entry lines at the bounds of the line rules: the 32 characters of a function number, the
// 4096 of a command-file line, a Ctrl-Z inside a line. Each gives exactly one entry record
// (`function` 0 for none) after the header, and the console shows exactly `out`.
struct BoundCase {
  const char* name;
  std::string entries;  // the command file after its header line
  // Sets only what differs from an entry whose text is ";", the text given when the display file
  // is empty.
  std::function<void(MenuRecord&)> entry;
  std::string out = {};  // between the banner and the final line
};

// After a function token of 32 characters the rest of the word is skipped: the "x" does no harm
// and /SEC=1 is still read. The 4096 limit applies to the text after the function token: 4090
// blanks and "/AGE=9" just fit, but with "/AGE=19" the last digit is cut and AGE becomes 1.
TEST(Pageweld, ReadsEntryLinesAtTheirBounds) {
  const std::string zeros(31, '0');
  const std::string pad4090(4090, ' ');  // with '/AGE=9': an option text of 4096 characters
  const BoundCase cases[] = {
      {"Ctrl-Z ends the file inside a line",
       "2\x1A"
       "3 /SEC=1\r\n",
       [](MenuRecord& r) { r.function = 2; }},
      {"32-character function token, then more", zeros + "7x /SEC=1\r\n",
       [](MenuRecord& r) { r.function = 7, r.SEC = 1; }},
      {"32-character function token, last line without a line end", zeros + "7",
       [](MenuRecord& r) { r.function = 7; }},
      {"option text of 4096 characters", "5" + pad4090 + "/AGE=9\r\n",
       [](MenuRecord& r) { r.function = 5, r.AGE = 9; }},
      {"option text of 4097 characters", "5" + pad4090 + "/AGE=19\r\n",
       [](MenuRecord& r) { r.function = 5, r.AGE = 1; }},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Joined j = join("", "7 0 \r\n" + c.entries);
    EXPECT_EQ(j.run.out, kWeldBanner + c.out + kDone);
    EXPECT_EQ(j.run.status, 0);
    ASSERT_EQ(j.menu.size(), 2 * menu::kRecordSize);
    // Skips the header record and compares the entry's bytes, so fields the case does not name
    // must keep their defaults.
    EXPECT_EQ(j.menu.substr(menu::kRecordSize), record([&](MenuRecord& r) {
                r.text.assign(";");
                c.entry(r);
              }));
  }
}

// The header line "7 0 \r\n" takes 6 bytes, so offset 0006 is the "5" that starts the token, not
// the high byte after it.
TEST(Pageweld, FunctionTokenWithAHighByteIsFatal106) {
  const Joined j = join("a\r\n", "7 0 \r\n5\xE9 /SEC=1\r\n");
  EXPECT_EQ(j.run.out, kWeldBanner + "Runtime error 106 at 0000:0006.\n");
  EXPECT_EQ(j.run.status, 106);
  EXPECT_FALSE(j.menu_exists) << "a failed join leaves no menu file";
}

// Unlike a bad number in the header, which warns and counts as 0, a bad function number ends the
// run. Two good entries come before it, and still no menu may remain.
TEST(Pageweld, FunctionNumberThatIsNotANumberIsFatal106AtItsOffset) {
  const std::string command = "7 0 \r\n1 /SEC=1\r\n2\r\n\r\n  abc /SEC=5\r\n4 /SEC=1\r\n";
  const Joined j = join(crlf_lines({"a", "b", "c", "d"}), command);
  EXPECT_EQ(j.run.status, 106);
  char location[16];
  // The offset is printed as at least four upper-case hex digits. "abc" starts at byte 23, after
  // the empty line and the two leading blanks, which gives 0000:0017.
  std::snprintf(location, sizeof location, "0000:%04zX", command.find("abc"));
  EXPECT_EQ(j.run.out, kWeldBanner + "Runtime error 106 at " + location + ".\n");
  EXPECT_FALSE(j.menu_exists) << "a failed join leaves no menu file";
}

TEST(Pageweld, FullDeviceIsFatal101) {
  TempDir dir;
  write_file(dir / "main.dis", "a\r\n");
  write_file(dir / "main.cmd", "7 0 \r\n1 /SEC=1\r\n");
  // The helper returns the reason why it could not set up the device, or an empty string on
  // success. The device has to stand at main.mnu before the run, so `join` is no use here.
  if (const std::string why = make_full_device(dir / "main.mnu"); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const RunResult r = run(dir.path(), kPageweld, {"main"});
  EXPECT_EQ(r.out, kWeldBanner + "Runtime error 101 at 0000:0000.\n");
  EXPECT_EQ(r.status, 101);
}

// `prepare` fills an empty directory before the run. `status` is the errno value of the failed
// open, which pageweld must return as its exit status.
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
       [](const TempDir& d) {
         fs::create_directory(d / "main.dis"), write_file(d / "main.cmd", "7\r\n");
       },
       "Error occred opening : main.dis\n", EISDIR},
      {"command file is a directory",
       [](const TempDir& d) {
         write_file(d / "main.dis", "a\r\n"), fs::create_directory(d / "main.cmd");
       },
       "Error occred opening : main.cmd\n", EISDIR},
      {"menu file is a directory",
       [&](const TempDir& d) { both(d), fs::create_directory(d / "main.mnu"); },
       "Error occred opening : main.mnu\n", EISDIR},
      {"menu file in a missing directory",
       [&](const TempDir& d) { both(d), fs::create_symlink("missing/main.mnu", d / "main.mnu"); },
       "Error occred opening : main.mnu\n", ENOENT},
      // The inputs are opened before the output: a missing input is the one named.
      {"no display file and the menu file a directory",
       [](const TempDir& d) {
         write_file(d / "main.cmd", "7\r\n"), fs::create_directory(d / "main.mnu");
       },
       "Error occred opening : main.dis\n", ENOENT},
      {"no command file and the menu file a directory",
       [](const TempDir& d) {
         write_file(d / "main.dis", "a\r\n"), fs::create_directory(d / "main.mnu");
       },
       "Error occred opening : main.cmd\n", ENOENT},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.prepare(dir);
    // `symlink_status` does not follow links, so the dangling link counts as present. A plain
    // `exists` on the path would report it as missing.
    const bool had_menu = fs::exists(fs::symlink_status(dir / "main.mnu"));
    const RunResult r = run(dir.path(), kPageweld, {"main"});
    EXPECT_EQ(r.out, kWeldBanner + c.message);
    EXPECT_EQ(r.status, c.status);
    // A failed open must neither create a menu nor remove what stood at its path.
    EXPECT_EQ(fs::exists(fs::symlink_status(dir / "main.mnu")), had_menu);
    // Skips the cases where the command file is missing or a directory. Elsewhere it was written
    // with content, so an empty file would mean the run had truncated it.
    if (fs::is_regular_file(dir / "main.cmd")) {
      EXPECT_NE(read_file(dir / "main.cmd"), "");
    }
  }
}

TEST(Pageweld, FormsThePathsFromTheArgumentLessAMenuExtension) {
  // Only .dis, .cmd and .mnu at the end are dropped. The menu named by the part before a "."
  // is there too, and must be left alone.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"MAIN", "MAIN", "MAIN"},
      {"MAIN.MNU", "MAIN", "MAIN"},
      {"menu.old.mnu", "menu.old", "menu"},
      {"my.dir/main.cmd", "my.dir/main", "my.dir/main"},
      {"./my.dir/main", "my.dir/main", "my.dir/main"},
      {"my.dir/main.v2.cmd", "my.dir/main.v2", "my.dir/main"},
      {"main.v2", "main.v2", "main"},
      {"v1.2", "v1.2", "v1"},
      {"my.dir/.b", "my.dir/.b", "my.dir/"},
      {"MAIN.", "MAIN.", "MAIN"},
      {"C:\\MY.DIR\\MAIN", "C:\\MY.DIR\\MAIN", "C:\\MY"},
  };
  // `base` is the path the run must use and `other` the one left by cutting at a dot. "MAIN.MNU"
  // loses its extension whatever its case, while "MAIN." keeps its dot, so its display file is
  // "MAIN..dis".
  for (const auto& [argument, base, other] : cases) {
    SCOPED_TRACE(argument);
    TempDir dir;
    fs::create_directory(dir / "my.dir");
    write_file(dir / (base + ".dis"), "a\r\n");
    write_file(dir / (base + ".cmd"), "7 0 \r\n1 /SEC=1\r\n");
    // Where both names are equal there is no second menu to protect, and writing these files would
    // overwrite the real inputs.
    if (other != base) {
      write_file(dir / (other + ".dis"), "b\r\nc\r\n");
      write_file(dir / (other + ".cmd"), "7 0 \r\n1\r\n2\r\n");
      write_file(dir / (other + ".mnu"), "other menu");
    }
    const RunResult r = run(dir.path(), kPageweld, {argument});
    EXPECT_EQ(r.out, kWeldBanner + kDone);
    ASSERT_TRUE(fs::exists(dir / (base + ".mnu")));
    // A header and one entry make two records. The other command file has two entries and would
    // give three, so the size shows which input was read.
    EXPECT_EQ(fs::file_size(dir / (base + ".mnu")), 2 * menu::kRecordSize);
    if (other != base) {
      EXPECT_EQ(read_file(dir / (other + ".mnu")), "other menu");
    }
  }
}

}  // namespace
}  // namespace menu_test

namespace menu_test {
namespace {

using menu::MenuRecord;

// Passes a view of exactly one character, so control characters such as 27 work and no terminator
// is needed.
void set_hot(MenuRecord& r, char c) { r.HOT.assign({&c, 1}); }

// The line with function 0 still takes display line "five" and makes a record, but its options are
// not stored. Its /MIS text is not taken whole either, so "stored" is parsed as a command of its
// own and warns. The last line shows that option names may be lower case, that a hot key is stored
// in upper case and that /MIS keeps its blanks.
TEST(Pageweld, EveryOptionReachesItsFieldAndWarningsComeInOrder) {
  const std::string command = crlf_lines({
      "14 1 All options",
      "1 /SEC=1 /MSC=2 /NF1=3 /NF2=4 /NF3=5 /NF4=6 /FL1=7 /FL2=8 /FL3=9 /FL4=10 /TLF=11 /TUS=12",
      "2 /AGE=13 /TER=14 /SPE=15 /MSP=16 /CRE=17 /COS=18 /MNC=19 /N1=20 /N32=21 /G1=22 /G32=23",
      "3 /ST1=1 /ST2=2 /ST3=3 /ST4=4 /ST5=5 /ST6=6 /ST7=7 /ET1=8 /ET7=9 /FGC=10 /BGC=11",
      "4 /HOT=#27 /MIS=Hello world",
      "0 /HOT=x /MIS=not stored",
      "6 /SEC=abc /NA=5 /XYZ=1 /hot=q /mis= two  blanks",
  });
  TempDir dir;
  write_file(dir / "all.dis", crlf_lines({"one", "two", "three", "four", "five", "six"}));
  write_file(dir / "all.cmd", command);
  const RunResult r = run(dir.path(), kPageweld, {"all"});
  // Warnings follow the order of the command lines, and of the options within a line. /NA=5 gives
  // two: first its index "A" is not a number, then the name as a whole is not supported.
  EXPECT_EQ(r.out, kWeldBanner +
                       "WARNING :  is not supported. Ignoring command.\n"  // 'stored' of line 5
                       "WARNING : abc is not a number. Value 0 used.\n"
                       "WARNING : A is not a number. Value 0 used.\n"
                       "WARNING : NA is not supported. Ignoring command.\n"
                       "WARNING : XYZ is not supported. Ignoring command.\n" +
                       kDone);
  EXPECT_EQ(r.status, 0);
  const std::string menu = read_file(dir / "all.mnu");
  // Indexed by record number, with the header first.
  const std::function<void(MenuRecord&)> expected[] = {
      [](MenuRecord& m) { m.function = m.FGC = 14, m.BGC = 1, m.text.assign("All options"); },
      [](MenuRecord& m) {
        m.function = 1, m.text.assign("one"), m.SEC = 1, m.MSC = 2, m.NF = {3, 4, 5, 6};
        m.FL = {7, 8, 9, 10}, m.TLF = 11, m.TUS = 12;
      },
      [](MenuRecord& m) {
        m.function = 2, m.text.assign("two"), m.AGE = 13, m.TER = 14, m.SPE = 15, m.MSP = 16;
        // Numbered options count from 1 and the arrays from 0. Both ends are tried: N1 and N32
        // land in N[0] and N[31], G1 and G32 in G[0] and G[31].
        m.CRE = 17, m.COS = 18, m.MNC = 19, m.N[0] = 20, m.N[31] = 21, m.G[0] = 22, m.G[31] = 23;
      },
      [](MenuRecord& m) {
        m.function = 3, m.text.assign("three"), m.ST = {1, 2, 3, 4, 5, 6, 7};
        m.ET[0] = 8, m.ET[6] = 9, m.FGC = 10, m.BGC = 11;
      },
      [](MenuRecord& m) {
        m.function = 4, m.text.assign("four"), set_hot(m, 27), m.MIS.assign("Hello world");
      },
      [](MenuRecord& m) { m.text.assign("five"); },
      [](MenuRecord& m) {
        // SEC is not listed, because "/SEC=abc" stores 0, which must equal the default.
        m.function = 6, m.text.assign("six"), set_hot(m, 'Q'), m.MIS.assign(" two  blanks");
      },
  };
  // The loop cuts the file by position, and `substr` throws when it starts past the end, so the
  // size has to be right first.
  ASSERT_EQ(menu.size(), std::size(expected) * menu::kRecordSize);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(testing::Message() << "record " << i);
    EXPECT_EQ(menu.substr(i * menu::kRecordSize, menu::kRecordSize), record(expected[i]));
  }
}

TEST(Pageweld, JoinsTheExampleMenuRecordByRecord) {
  TempDir dir;
  // The examples are copied because pageweld writes its menu beside its inputs.
  fs::copy_file(fs::path(EXAMPLES_DIR) / "main.dis", dir / "main.dis");
  fs::copy_file(fs::path(EXAMPLES_DIR) / "main.cmd", dir / "main.cmd");
  const RunResult r = run(dir.path(), kPageweld, {"main"});
  EXPECT_EQ(r.out, kWeldBanner + kDone);
  const std::string menu = read_file(dir / "main.mnu");
  struct Entry {
    int function, SEC;
    char hot;
    const char* mis;
    const char* label;
  };
  // In the order of the entry lines in the example's main.cmd. Adding or moving a line there means
  // changing this table and the record numbers checked at the end.
  const Entry entries[] = {
      {5, 10, '1', "MAIL READ", "Read messages"},
      {5, 20, '2', "MAIL WRITE", "Write a message"},
      {5, 10, '3', "MAIL SCAN", "Scan new mail"},
      {7, 10, 'F', "FILES", "File areas"},
      {8, 20, 'D', "DOWNLOAD", "Download a file"},
      {9, 20, 'U', "UPLOAD", "Upload a file"},
      {3, 0, 'B', "BULLETIN", "Bulletins"},
      {12, 0, 'W', "WHO", "Who is online"},
      {14, 10, 'C', "CHAT", "Chat with the sysop"},
      {2, 100, 'S', "SYSOP", "Sysop menu"},
      {3, 0, '?', "HELP", "Help"},
      {1, 0, 'G', "LOGOFF", "Goodbye, log off"},
  };
  ASSERT_EQ(menu.size(), (std::size(entries) + 1) * menu::kRecordSize);
  const MenuRecord header = record_at(menu, 0);
  EXPECT_EQ(header.function, 14);
  EXPECT_EQ(header.FGC, 14);
  EXPECT_EQ(header.BGC, 1);
  EXPECT_EQ(header.text.view(), "Main menu");
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    SCOPED_TRACE(testing::Message() << "entry " << i + 1);
    const MenuRecord m = record_at(menu, i + 1);
    EXPECT_EQ(m.function, entries[i].function);
    EXPECT_EQ(m.SEC, entries[i].SEC);
    EXPECT_EQ(m.HOT.view(), std::string(1, entries[i].hot));
    EXPECT_EQ(m.MIS.view(), entries[i].mis);
    EXPECT_TRUE(m.text.view().starts_with("\x1b[1;3"));  // coloured, escape sequences kept
    EXPECT_TRUE(m.text.view().ends_with(entries[i].label));
  }
  // Options used by single entries only. The index equals the entry's place in the table counted
  // from 1, since record 0 is the header: record 3 is "Scan new mail", record 12 "Goodbye, log
  // off".
  EXPECT_EQ(record_at(menu, 3).N[0], 0);
  EXPECT_EQ(record_at(menu, 5).TLF, 30);
  EXPECT_EQ(record_at(menu, 6).CRE, 100);
  EXPECT_EQ(record_at(menu, 7).FGC, 11);
  EXPECT_EQ(record_at(menu, 9).ST[0], 480);
  EXPECT_EQ(record_at(menu, 9).ET[0], 1320);
  EXPECT_EQ(record_at(menu, 10).G[0], 0);
  EXPECT_EQ(record_at(menu, 12).FGC, 12);
}

}  // namespace
}  // namespace menu_test
