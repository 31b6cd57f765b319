// The programs' diagnostics: for every warning and failure its standard-output line, unchanged,
// then its standard-error line, which says where (FILE:LINE:COLUMN, or the menu file's record)
// and why; the notes that only standard error has; -q.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/end_to_end.h"

namespace menu_test {
namespace {

struct DiagnosticCase {
  const char* what;
  std::string display;
  std::string command;
  std::string out;  // what stands between the banner and the final (or fatal) line
  std::string err;  // all of standard error
  int status = 0;
};

std::string warning(std::string_view text) { return "WARNING : " + std::string(text) + "\n"; }

// Each case's lines are spelled out whole: a changed word in a message fails here.
const DiagnosticCase kJoinerCases[] = {
    // Values.
    {"a value that is not a number", "a\r\n", "7 0 m\r\n5 /SEC=abc\r\n",
     warning("abc is not a number. Value 0 used."),
     "main.cmd:2:3: warning: '/SEC=abc': the value 'abc' is not a number; SEC stored 0\n"},
    {"a token without '=' whose name runs to a later one", "a\r\n", "7 0 m\r\n5 /SEC 10 /FGC=3\r\n",
     warning("/SEC is not a number. Value 0 used.") +
         warning("0 / is not supported. Ignoring command."),
     "main.cmd:2:3: warning: '/SEC' has no '=': its name is read up to the next '=' of the line, as "
     "SEC, and its value is the whole token, which is not a number; SEC stored 0\n"
     "main.cmd:2:8: warning: '10' has no '=': its name is read up to the next '=' of the line, as "
     "'0 /', which does not exist; the token is skipped\n"},
    {"values cut to their low bits", "a\r\n", "7 0 m\r\n5 /SEC=70000 /FGC=300 /N5=-1 /HOT=#321\r\n",
     "",
     "main.cmd:2:3: warning: '/SEC=70000': 70000 does not fit SEC (0..65535); stored 4464\n"
     "main.cmd:2:14: warning: '/FGC=300': 300 does not fit FGC (0..255); stored 44\n"
     "main.cmd:2:23: warning: '/N5=-1': -1 does not fit N5 (0..255); stored 255\n"
     "main.cmd:2:30: warning: '/HOT=#321': 321 does not fit HOT (0..255); stored 65\n"},
    {"values that fit", "a\r\n", "7 0 m\r\n5 /SEC=65535 /AGE=0 /FGC=255 /SPE=-1 /HOT=#255\r\n", "",
     ""},
    {"a hot key code that is not a number", "a\r\n", "7 0 m\r\n5 /HOT=#x1\r\n",
     warning("x1 is not a number. Value 0 used."),
     "main.cmd:2:3: warning: '/HOT=#x1': the value 'x1' is not a number; HOT stored 0\n"},
    // Names.
    {"an index that is not a number", "a\r\n", "7 0 m\r\n5 /NA=5\r\n",
     warning("A is not a number. Value 0 used.") +
         warning("NA is not supported. Ignoring command."),
     "main.cmd:2:3: warning: '/NA=5': the index 'A' of N is not a number\n"
     "main.cmd:2:3: warning: '/NA=5': N takes an index from 1 to 32, not A; the token is skipped\n"},
    {"indexes out of range, at the bounds", "a\r\n",
     "7 0 m\r\n5 /N33=1 /NF5=1 /ST0=1 /G32=1 /ET7=1\r\n",
     warning("N33 is not supported. Ignoring command.") +
         warning("NF5 is not supported. Ignoring command.") +
         warning("ST0 is not supported. Ignoring command."),
     "main.cmd:2:3: warning: '/N33=1': N takes an index from 1 to 32, not 33; the token is skipped\n"
     "main.cmd:2:10: warning: '/NF5=1': NF takes an index from 1 to 4, not 5; the token is skipped\n"
     "main.cmd:2:17: warning: '/ST0=1': ST takes an index from 1 to 7, not 0; the token is skipped\n"},
    {"tokens without a name", "a\r\n", "7 0 m\r\n5 /=5 junk\r\n",
     warning(" is not supported. Ignoring command.") +
         warning(" is not supported. Ignoring command."),
     "main.cmd:2:3: warning: '/=5' has no option name: an option is '/', a name, '=' and a value; "
     "the token is skipped\n"
     "main.cmd:2:7: warning: 'junk' has no '=': an option is '/', a name, '=' and a value; the "
     "token is skipped\n"},
    {"a token without its slash", "a\r\n", "7 0 m\r\n\r\n\r\n5 /SEC=1  HOT=3\r\n",
     warning("OT is not supported. Ignoring command."),
     "main.cmd:4:11: warning: 'HOT=3' is read as option 'OT', which does not exist: a token's first "
     "character is taken for its '/'; the token is skipped\n"},
    {"a tab before a token", "a\r\n", "7 0 m\r\n5 \t/SEC=10\r\n",
     warning("/SE is not supported. Ignoring command."),
     "main.cmd:2:3: warning: '\\t/SEC=10' starts with the control character \\t, which is not a "
     "blank: it is read as option '/SE', which does not exist; the token is skipped\n"},
    {"an option that does not exist", "a\r\n", "7 0 m\r\n5 /XYZ=1\r\n",
     warning("XYZ is not supported. Ignoring command."),
     "main.cmd:2:3: warning: '/XYZ=1': there is no option XYZ; the token is skipped\n"},
    {"a name longer than three letters", "a\r\n", "7 0 m\r\n5 /SECURITY=5 /N100=1 /SEC=1\r\n", "",
     "main.cmd:2:3: warning: '/SECURITY=5': the option name 'SECURITY' is longer than three "
     "letters; it is read as SEC\n"
     "main.cmd:2:15: warning: '/N100=1': the option name 'N100' is longer than three letters; it "
     "is read as N10\n"},
    {"HOT and MIS names that are not exactly HOT and MIS", "a\r\n",
     "7 0 m\r\n5 /HOTKEY=1 /HOT=2 /MISSION=x\r\n", "",
     "main.cmd:2:3: warning: '/HOTKEY=1' is read as HOT, whose first five characters are removed "
     "whatever they are; HOT stored 'E'\n"
     "main.cmd:2:20: warning: '/MISSION=x' is read as MIS, whose first five characters are removed "
     "whatever they are; MIS stored 'ION=x'\n"},
    {"HOT and MIS of function 0 are not stored, so no note", "a\r\n", "7 0 m\r\n0 /HOTKEY=1\r\n",
     "", ""},
    // Lines.
    {"a bare LF", "a\r\n", "7 0 m\r\n5 /SEC=1 x\nb=1\r\n",
     warning("main.cmd has a bare LF. Only CR ends a line.") +
         warning("\nB is not supported. Ignoring command."),
     "main.cmd:2:11: warning: a bare LF, one not after a CR, is an ordinary character: it ends no "
     "line\n"
     "main.cmd:2:10: warning: 'x\\nb=1' is read as option '\\nB', which does not exist: a token's "
     "first character is taken for its '/'; the token is skipped\n"},
    {"the header's values", "a\r\n", "x 300 menu\r\n5\r\n",
     warning("x is not a number. Value 0 used."),
     "main.cmd:1:1: warning: the header line's foreground colour 'x' is not a number; stored 0\n"
     "main.cmd:1:3: warning: the header line's background colour 300 does not fit (0..255); "
     "stored 44\n"},
    {"an empty second header value", "a\r\n", "7 \r\n5\r\n",
     warning(" is not a number. Value 0 used."),
     "main.cmd:1:3: warning: the header line's background colour '' is not a number; stored 0\n"},
    {"a header line that looks like an entry line", "a\r\nb\r\n",
     "5 /SEC=10 /HOT=1\r\n6 /SEC=20\r\n", "",
     "main.cmd:1:3: warning: the header line holds the option '/SEC=10': line 1 is the header "
     "(foreground, background, text), the entries start on line 2\n"
     "main.dis:2:1: warning: the display file has lines past the last entry: lines 2 to 2 are "
     "dropped\n"},
    {"an empty command file", "a\r\n", "", "",
     "main.cmd:1:1: warning: the command file is empty: the menu file has no records, not even a "
     "header\n"
     "main.dis:1:1: warning: the display file has lines past the last entry: lines 1 to 1 are "
     "dropped\n"},
    {"fewer display lines than entries", "a\r\n", "7 0 m\r\n5\r\n6\r\n\r\n 7\r\n", "",
     "main.cmd:3:1: warning: the display file has no line for this entry, entry 2 of 3: it and "
     "the entries after it get the text ';'\n"},
    {"more display lines than entries", "a\r\nb\r\nc\r\nd\r\n", "7 0 m\r\n5\r\n6\r\n", "",
     "main.dis:3:1: warning: the display file has lines past the last entry: lines 3 to 4 are "
     "dropped\n"},
    {"as many display lines as entries", "a\r\nb\r\n", "7 0 m\r\n5\r\n6\r\n\r\n", "", ""},
    // Function numbers.
    {"a function number that does not fit", "a\r\n", "7 0 m\r\n256 /SEC=1\r\n", "",
     "main.cmd:2:1: warning: the function number 256 does not fit (0..255); stored 0\n"},
    {"a function number that is not a number, after empty lines", "a\r\nb\r\n",
     "7 0 m\r\n5\r\n\r\n\r\n  5x /SEC=1\r\n", "Runtime error 106 at 0000:0010.\n",
     "main.cmd:5:3: error: the function number '5x' is not a number: a number is an optional sign, "
     "then decimal digits or '$' and hexadecimal digits\n",
     106},
    // Unicode files: columns count characters, the fatal location is a file offset.
    {"a UTF-8 file: a character of two bytes before the token", "a\r\n",
     "\xEF\xBB\xBF"
     "7 0 m\xC3\xA9\r\n5 /HOT=\xC3\xA9 /XYZ=1\r\n",
     warning("XYZ is not supported. Ignoring command."),
     "main.cmd:2:10: warning: '/XYZ=1': there is no option XYZ; the token is skipped\n"},
    {"a UTF-16 file: two bytes a character", "a\r\n",
     std::string("\xFF\xFE"
                 "7\0 \0"
                 "0\0 \0m\0\r\0\n\0"
                 "5\0 \0/\0X\0Y\0Z\0=\0"
                 "1\0\r\0\n\0"
                 "6\0x\0\r\0\n\0",
                 36 + 8),
     warning("XYZ is not supported. Ignoring command.") + "Runtime error 106 at 0000:0024.\n",
     "main.cmd:2:3: warning: '/XYZ=1': there is no option XYZ; the token is skipped\n"
     "main.cmd:3:1: error: the function number '6x' is not a number: a number is an optional sign, "
     "then decimal digits or '$' and hexadecimal digits\n",
     106},
    {"a sequence that is not UTF-8", "a\r\n",
     "\xEF\xBB\xBF"
     "7 0 m\r\n5 /SEC=1\xFF\r\n",
     "Runtime error 084 at 0000:0012.\n",
     "main.cmd:2:9: error: the byte FF is not UTF-8: the file is read as UTF-8 (its mark EF BB "
     "BF); --cp437 reads it byte for byte\n",
     EILSEQ},
};

TEST(Diagnostics, EachWarningAndFailureOfTheJoinerSaysWhereAndWhy) {
  for (const DiagnosticCase& c : kJoinerCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir / "main.dis", c.display);
    write_file(dir / "main.cmd", c.command);
    const RunResult r = run(dir.path(), kPageweld, {"main"});
    EXPECT_EQ(r.out, kWeldBanner + c.out + (c.status == 0 ? kDone : ""));
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

TEST(Diagnostics, AShortRecordIsNamedByItsNumberAndTheBytesItHolds) {
  const std::string header = record();
  const std::string entry = record([](menu::MenuRecord& r) { r.function = 5; });
  const struct {
    std::string menu;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {header.substr(0, 1), "Runtime error 100 at 0000:0000.\n",
       "main.mnu: record 1: error: the file holds only 1 of this record's 464 bytes; a menu "
       "file is whole records\n",
       100},
      {header + entry + entry.substr(0, 463), "Runtime error 100 at 0000:03A0.\n",
       "main.mnu: record 3: error: the file holds only 463 of this record's 464 bytes; a menu "
       "file is whole records\n",
       100},
      {header + entry, kDone, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.menu.size() << " bytes");
    TempDir dir;
    write_file(dir / "main.mnu", c.menu);
    const RunResult r = run(dir.path(), kPagesnip, {"main"});
    EXPECT_EQ(r.out, kSnipBanner + c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

// Shell text that runs a program as user nobody when the tests run as root, who may open any
// file, and the user's ids for the files the test makes; an empty text and the tests' own ids
// when they do not run as root. `why_not` says why neither can be had.
struct User {
  std::string prefix;
  uid_t uid;
  gid_t gid;
  std::string why_not;
};
User a_user() {
  if (geteuid() != 0) {
    return {"", geteuid(), getegid(), ""};
  }
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr || std::system("setpriv --version >/dev/null 2>&1") != 0) {
    return {"", 0, 0, "running as root, with no user nobody or no setpriv to run as one"};
  }
  return {"setpriv --reuid=" + std::to_string(nobody->pw_uid) +
              " --regid=" + std::to_string(nobody->pw_gid) + " --clear-groups",
          nobody->pw_uid, nobody->pw_gid, ""};
}

TEST(Diagnostics, EachKindOfOpenFailureGivesTheSystemsText) {
  const User user = a_user();
  if (!user.why_not.empty()) {
    GTEST_SKIP() << user.why_not;
  }
  const struct {
    const char* what;
    const char* program;
    const char* refused;  // made missing, unreadable (mode 0) or a directory
    char kind;            // 'm', 'p' or 'd'
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {"missing display file", kPageweld, "main.dis", 'm', "Error occred opening : main.dis\n",
       "pageweld: main.dis: cannot open: No such file or directory\n", ENOENT},
      {"unreadable command file", kPageweld, "main.cmd", 'p', "Error occred opening : main.cmd\n",
       "pageweld: main.cmd: cannot open: Permission denied\n", EACCES},
      {"menu file that is a directory", kPageweld, "main.mnu", 'd',
       "Error occred opening : main.mnu\n", "pageweld: main.mnu: cannot create: Is a directory\n",
       EISDIR},
      {"missing menu file", kPagesnip, "main.mnu", 'm', "Error occured opening : main.mnu\n",
       "pagesnip: main.mnu: cannot open: No such file or directory\n", ENOENT},
      {"unwritable display file", kPagesnip, "main.dis", 'p', "Error occured opening : main.dis\n",
       "pagesnip: main.dis: cannot create: Permission denied\n", EACCES},
      {"command file that is a directory", kPagesnip, "main.cmd", 'd',
       "Error occured opening : main.cmd\n", "pagesnip: main.cmd: cannot create: Is a directory\n",
       EISDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir / "main.dis", "a\r\n");
    write_file(dir / "main.cmd", "7 0 m\r\n5\r\n");
    write_file(dir / "main.mnu", record() + record());
    fs::remove(dir / c.refused);
    if (c.kind == 'p') {
      write_file(dir / c.refused, "");
      fs::permissions(dir / c.refused, fs::perms::none);
    } else if (c.kind == 'd') {
      fs::create_directory(dir / c.refused);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
      ASSERT_EQ(lchown(entry.path().c_str(), user.uid, user.gid), 0);
    }
    ASSERT_EQ(chown(dir.path().c_str(), user.uid, user.gid), 0);
    const RunResult r = run(dir.path(), c.program, {"main"}, user.prefix);
    EXPECT_EQ(r.out, (c.program == kPageweld ? kWeldBanner : kSnipBanner) + c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

TEST(Diagnostics, QuietLeavesOutTheBannerAndTheFinalLineOnly) {
  TempDir dir;
  write_file(dir / "main.dis", "a\r\n");
  write_file(dir / "main.cmd", "7 0 m\r\n5 /XYZ=1\r\n");
  const RunResult good = run(dir.path(), kPageweld, {"-q", "main"});
  EXPECT_EQ(good.out, "WARNING : XYZ is not supported. Ignoring command.\n");
  EXPECT_EQ(good.err,
            "main.cmd:2:3: warning: '/XYZ=1': there is no option XYZ; the token is skipped\n");
  EXPECT_EQ(good.status, 0);
  const std::string menu = read_file(dir / "main.mnu");
  EXPECT_EQ(menu.size(), 2 * menu::kRecordSize);

  const RunResult split = run(dir.path(), kPagesnip, {"--quiet", "main"});
  EXPECT_EQ(split.out, "");
  EXPECT_EQ(split.err, "");
  EXPECT_EQ(split.status, 0);
  EXPECT_EQ(read_file(dir / "main.cmd"), "7 0 m\r\n5 /FGC=7\r\n");

  write_file(dir / "main.cmd", "7 0 m\r\nx\r\n");
  const RunResult bad = run(dir.path(), kPageweld, {"-q", "main"});
  EXPECT_EQ(bad.out, "Runtime error 106 at 0000:0007.\n");
  EXPECT_EQ(bad.err,
            "main.cmd:2:1: error: the function number 'x' is not a number: a number is an optional "
            "sign, then decimal digits or '$' and hexadecimal digits\n");
  EXPECT_EQ(bad.status, 106);
  EXPECT_EQ(read_file(dir / "main.mnu"), menu);

  write_file(dir / "main.mnu", std::string(465, '\0'));
  const RunResult short_menu = run(dir.path(), kPagesnip, {"-q", "main"});
  EXPECT_EQ(short_menu.out, "Runtime error 100 at 0000:01D0.\n");
  EXPECT_EQ(short_menu.err,
            "main.mnu: record 2: error: the file holds only 1 of this record's 464 bytes; a menu "
            "file is whole records\n");
  EXPECT_EQ(short_menu.status, 100);
}

}  // namespace
}  // namespace menu_test
