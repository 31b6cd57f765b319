// The programs' diagnostics: for every warning and failure its standard-output line, unchanged,
// then its standard-error line, which says where (FILE:LINE:COLUMN, or the menu file's record)
// and why; the notes that only standard error has; -q.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/end_to_end.h"

namespace menu_test {
namespace {

// One run of the joiner: the two input files and what the run must print and return. Two tests
// read the same table, one plainly and one with --strict, so an added case is checked both ways
// without more code. Leave the later members out only when their defaults are meant.
struct DiagnosticCase {
  const char* what;
  std::string display;
  // Becomes main.cmd byte for byte. The line ends are spelled out as CR LF because a CR is what
  // ends a line here; a case that writes a bare LF does so to show that it ends nothing.
  std::string command;
  std::string out;  // what stands between the banner and the final (or fatal) line
  // The strict test also counts the warnings it expects by searching this text for ': warning: ',
  // so that marker has to stay in each warning and must not turn up inside a quoted token.
  std::string err;  // all of standard error
  // Zero for a join that completes, with or without warnings. Any other value marks a fatal stop:
  // the final line is then not expected, and the strict test passes over the case.
  int status = 0;
};

// Gives the standard-output form only. The standard-error line for the same warning has other
// words and a location, and many warnings have no standard-output line at all, so the cases write
// that text out themselves.
std::string warning(std::string_view text) { return "WARNING : " + std::string(text) + "\n"; }

// Each case's lines are spelled out whole: a changed word in a message fails here.
std::string repeated(std::string_view piece, std::size_t times) {
  // Zero `times` gives an empty text. The cases use this for texts that end exactly on a limit, so
  // the counts passed in are part of what is tested.
  std::string text;
  for (std::size_t i = 0; i < times; ++i) {
    text += piece;
  }
  return text;
}

// A display line of 194 characters with 20 colour sequences, as a menu author draws one; its
// 135th character is inside the 14th sequence.
const std::string kColourfulLine =
    repeated("\x1B[1;33m#1 ", 13) + "\x1B[1;31" + "m" + repeated("\x1B[0;32m#2", 6) + "...";

// The column named is that of the first character dropped: behind the four characters of '7 0 ', a
// header text of 136 has its last one in column 140. The tail quoted is the last 12 characters
// kept. 128 letters and a sequence of 7 make exactly 135, so that sequence is whole and no cut is
// mentioned; in kColourfulLine 13 pieces of 10 characters fill 130, and 5 characters of the next
// sequence are kept. An entry's options are counted from the blank after the function number: 1 +
// 5 + 4089 + 1 = 4096.
const DiagnosticCase kJoinerCases[] = {
    // Texts cut: at 135 characters, one past and with a sequence cut.
    {"a display line of 135 characters", repeated("a", 135) + "\r\n", "7 0 m\r\n5\r\n", "", ""},
    {"a display line of 136 characters", repeated("a", 134) + "bc\r\n", "7 0 m\r\n5\r\n", "",
     "main.dis:1:136: warning: the text has 136 characters and a menu line holds 135: stored its "
     "first 135, up to '...aaaaaaaaaaab'\n"},
    {"a sequence that ends at the cut", repeated("a", 128) + "\x1B[1;33mZ\r\n", "7 0 m\r\n5\r\n",
     "",
     "main.dis:1:136: warning: the text has 136 characters and a menu line holds 135: stored its "
     "first 135, up to '...aaaaa\\x1B[1;33m'\n"},
    {"a sequence whose last character, '@', ends the text kept",
     repeated("a", 130) + "\x1B[12@Z\r\n", "7 0 m\r\n5\r\n", "",
     "main.dis:1:136: warning: the text has 136 characters and a menu line holds 135: stored its "
     "first 135, up to '...aaaaaaa\\x1B[12@'\n"},
    {"a line of 194 characters cut inside a sequence", "x\r\n" + kColourfulLine + "\r\n",
     "7 0 m\r\n5\r\n6\r\n", "",
     "main.dis:2:136: warning: the text has 194 characters and a menu line holds 135: stored its "
     "first 135, up to '...;33m#1 \\x1B[1;3', which cuts the escape sequence '\\x1B[1;3': it then "
     "runs into the next line on the screen\n"},
    {"a header text of 136 characters", "a\r\n", "7 0 " + repeated("h", 136) + "\r\n5\r\n", "",
     "main.cmd:1:140: warning: the text has 136 characters and a menu line holds 135: stored its "
     "first 135, up to '...hhhhhhhhhhhh'\n"},
    {"MIS of 135 and 136 characters", "a\r\nb\r\n",
     "7 0 m\r\n5 /MIS=" + repeated("m", 135) + "\r\n5 /MIS=" + repeated("m", 135) + "n\r\n", "",
     "main.cmd:3:3: warning: '/MIS=" + repeated("m", 135) +
         "n': the value has 136 characters and MIS holds 135; stored its first 135, up to "
         "'...mmmmmmmmmmmm'\n"},
    {"a hot key of two characters", "a\r\n", "7 0 m\r\n5 /HOT=a /HOT=AB /HOT=#65 /HOT=xyz\r\n", "",
     "main.cmd:2:10: warning: '/HOT=AB': HOT takes one character; stored 'A', the rest, 'B', is "
     "dropped\n"
     "main.cmd:2:27: warning: '/HOT=xyz': HOT takes one character; stored 'X', the rest, 'yz', is "
     "dropped\n"},
    {"colours above 15", "a\r\n", "7 0 m\r\n5 /FGC=15 /BGC=16 /FGC=255\r\n", "",
     "main.cmd:2:11: warning: '/BGC=16': BGC 16 is stored, but a colour is 0..15 and a split "
     "writes only its low four bits, 0\n"
     "main.cmd:2:19: warning: '/FGC=255': FGC 255 is stored, but a colour is 0..15 and a split "
     "writes only its low four bits, 15\n"},
    {"an entry line of 4096 characters", "a\r\n",
     "7 0 m\r\n5 /SEC=" + repeated("0", 4089) + " \r\n", "", ""},
    {"an entry line of 4102 characters", "a\r\n",
     "7 0 m\r\n5 /SEC=" + repeated("0", 4089) + " /HOT=Z\r\n", "",
     "main.cmd:2:4098: warning: the line's options run to 4102 characters and only the first 4096 "
     "are read: the rest is skipped, from '/HOT=Z' on\n"},
    {"numbers too large for any field", "a\r\n",
     "99999999999 0 m\r\n5 /SEC=99999999999 /N1=$123456789 /G1=-2147483649 /HOT=#2147483648\r\n",
     warning("99999999999 is not a number. Value 0 used.") +
         warning("99999999999 is not a number. Value 0 used.") +
         warning("$123456789 is not a number. Value 0 used.") +
         warning("-2147483649 is not a number. Value 0 used.") +
         warning("2147483648 is not a number. Value 0 used."),
     "main.cmd:1:1: warning: the header line's foreground colour 99999999999 is a number too large "
     "for any field (-2147483648..2147483647); stored 0\n"
     "main.cmd:2:3: warning: '/SEC=99999999999': the value 99999999999 is a number too large for "
     "any field (-2147483648..2147483647); SEC stored 0\n"
     "main.cmd:2:20: warning: '/N1=$123456789': the value $123456789 is a number too large for any "
     "field (-2147483648..2147483647); N1 stored 0\n"
     "main.cmd:2:35: warning: '/G1=-2147483649': the value -2147483649 is a number too large for "
     "any field (-2147483648..2147483647); G1 stored 0\n"
     "main.cmd:2:51: warning: '/HOT=#2147483648': the value 2147483648 is a number too large for "
     "any field (-2147483648..2147483647); HOT stored 0\n"},
    {"a DEL byte in a token is escaped on standard error only", "a\r\n", "7 0 m\r\n5 /X\x7FZ=1\r\n",
     warning("X\x7FZ is not supported. Ignoring command."),
     "main.cmd:2:3: warning: '/X\\x7FZ=1': there is no option X\\x7FZ; the token is skipped\n"},
    // The typos of a security level, each stored as SEC 0 or not at all.
    {"typos of a security level", "a\r\nb\r\nc\r\n",
     "7 0 m\r\n5 /SEC=1O\r\n5 /SCE=100\r\n5 /SEC=65536\r\n",
     warning("1O is not a number. Value 0 used.") +
         warning("SCE is not supported. Ignoring command."),
     "main.cmd:2:3: warning: '/SEC=1O': the value '1O' is not a number; SEC stored 0\n"
     "main.cmd:3:3: warning: '/SCE=100': there is no option SCE; the token is skipped\n"
     "main.cmd:4:3: warning: '/SEC=65536': 65536 does not fit SEC (0..65535); stored 0\n"},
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
     "main.cmd:2:14: warning: '/FGC=300': FGC 44 is stored, but a colour is 0..15 and a split "
     "writes only its low four bits, 12\n"
     "main.cmd:2:23: warning: '/N5=-1': -1 does not fit N5 (0..255); stored 255\n"
     "main.cmd:2:30: warning: '/HOT=#321': 321 does not fit HOT (0..255); stored 65\n"},
    {"values that fit", "a\r\n", "7 0 m\r\n5 /SEC=65535 /AGE=0 /FGC=15 /SPE=-1 /HOT=#255\r\n", "",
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

// Values that do not fit a field keep their low bits: 70000 - 65536 = 4464 in SEC, 300 - 256 = 44
// in FGC, and -1 becomes 255 in N5. The 44 then earns a second warning, as it is above 15 and its
// low four bits are 12 (44 = 32 + 12). A number outside the 32-bit range is different: it is
// stored as 0 and also gets a standard-output line.
TEST(Diagnostics, EachWarningAndFailureOfTheJoinerSaysWhereAndWhy) {
  // Option names are read by position: a token's first character is dropped and up to three of the
  // next are kept. So '10 /FGC=3' gives the name '0 /', and a tab before '/SEC=10' gives '/SE'.
  // HOT and MIS lose five characters whatever these are: '/HOTKEY=1' leaves 'EY=1', of which 'E'
  // is stored, and '/MISSION=x' leaves 'ION=x'.
  for (const DiagnosticCase& c : kJoinerCases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so no menu file from the case before can take part in this
    // one.
    TempDir dir;
    write_file(dir / "main.dis", c.display);
    write_file(dir / "main.cmd", c.command);
    const RunResult r = run(dir.path(), kPageweld, {"main"});
    EXPECT_EQ(r.out, kWeldBanner + c.out + (c.status == 0 ? kDone : ""));
    // Compared as one text, so the order counts too. In the bare LF case the warning for column 11
    // comes before the one for column 10: the LF is reported before the token that holds it.
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

// With --strict every case that warns fails once all is read: the same lines, no final line, the
// count on standard error, status 1; an old menu file is left as it was, and none is made.
TEST(Diagnostics, StrictFailsEveryJoinThatWarnsAndWritesNothing) {
  for (const DiagnosticCase& c : kJoinerCases) {
    if (c.status != 0) {
      // A fatal stop ends the join before the end of the input, so there is no count of warnings
      // to report and nothing here for --strict to change.
      continue;
    }
    SCOPED_TRACE(c.what);
    // Counted on standard error, not standard output, because some warnings are said only there:
    // the case of values cut to their low bits has five warnings and an empty `out`.
    std::size_t warnings = 0;
    for (std::size_t at = c.err.find(": warning: "); at != std::string::npos;
         at = c.err.find(": warning: ", at + 1)) {
      // The next search starts one character past this hit, so the same marker is not found twice.
      // Counting markers and not lines keeps error lines out of the number.
      ++warnings;
    }
    // Both starting states are needed: without an old menu file the test shows that none is made,
    // and with one that it is neither replaced nor emptied.
    for (const bool old_menu : {false, true}) {
      TempDir dir;
      write_file(dir / "main.dis", c.display);
      write_file(dir / "main.cmd", c.command);
      if (old_menu) {
        write_file(dir / "main.mnu", "old");
      }
      const RunResult r = run(dir.path(), kPageweld, {"--strict", "main"});
      // Cases that sit just inside a limit have no warnings, and --strict must then change
      // nothing: the final line is printed, the status is 0 and the menu file is written over the
      // old one.
      if (warnings == 0) {
        EXPECT_EQ(r.out, kWeldBanner + c.out + kDone);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(read_file(dir / "main.mnu"), "old");
        continue;
      }
      // The ordinary warning lines still come, so a strict run can be read like a plain one; what
      // is missing is the final line, as no menu was made.
      EXPECT_EQ(r.out, kWeldBanner + c.out);
      EXPECT_EQ(r.err, c.err + "pageweld: " + std::to_string(warnings) +
                           (warnings == 1 ? " warning" : " warnings") +
                           "; nothing written (--strict)\n");
      EXPECT_EQ(r.status, 1);
      // The whole listing is compared, so a temporary file left behind by the refused join fails
      // here as well as a new menu file.
      EXPECT_EQ(directory_listing(dir.path()),
                old_menu ? "main.cmd main.dis main.mnu" : "main.cmd main.dis");
      if (old_menu) {
        EXPECT_EQ(read_file(dir / "main.mnu"), "old");
      }
    }
  }
}

// A colour above 15 is split as its low four bits, at the bound and past it; with --strict the
// old text files stay as they were, and none is made.
TEST(Diagnostics, TheSplitterWarnsOfAColourItCannotWriteAndStrictWritesNothing) {
  // Record 1 is the header and the entries are records 2 and 3. Record 2 holds 15 in both colours,
  // the largest value that four bits can carry, and must get no warning; so both expected warnings
  // name record 3.
  const std::string menu = header(7, 0, "m") +
                           entry(5, "a", [](menu::MenuRecord& r) { r.FGC = r.BGC = 15; }) +
                           entry(6, "b", [](menu::MenuRecord& r) {
                             // 16 is the first value past the bound and loses its only set bit,
                             // which leaves 0. 255 is the largest the field holds and leaves 15.
                             // The two together show that the low four bits are kept and that the
                             // value is not limited to 15.
                             r.FGC = 16;
                             r.BGC = 255;
                           });
  // Shared by the plain and the strict runs below: --strict adds its own line after these warnings
  // and must not change them.
  const std::string warnings =
      "main.mnu: record 3: warning: FGC 16 is written as its low four bits, 0: joined again, the "
      "entry gets 0\n"
      "main.mnu: record 3: warning: BGC 255 is written as its low four bits, 15: joined again, the "
      "entry gets 15\n";
  {
    // The plain run comes first, to show that the split does complete with these warnings; the
    // strict runs then differ from it by the option alone.
    TempDir dir;
    write_file(dir / "main.mnu", menu);
    const RunResult r = run(dir.path(), kPagesnip, {"main"});
    EXPECT_EQ(r.out, kSnipBanner + kDone);
    EXPECT_EQ(r.err, warnings);
    EXPECT_EQ(r.status, 0);
    // The reduced colours are in the file itself: 6 /FGC=0 /BGC=15. A colour that became 0 is
    // still written out here, so that joining again gives the 0 the warning announces.
    EXPECT_EQ(read_file(dir / "main.cmd"), "7 0 m\r\n5 /FGC=15 /BGC=15\r\n6 /FGC=0 /BGC=15\r\n");
  }
  // The splitter makes two files, so old contents are placed in both: a run that refused only
  // after writing the first of them would be caught.
  for (const bool old_files : {false, true}) {
    SCOPED_TRACE(old_files ? "old text files" : "no text files");
    TempDir dir;
    write_file(dir / "main.mnu", menu);
    if (old_files) {
      write_file(dir / "main.dis", "old\r\n");
      write_file(dir / "main.cmd", "7 0 old\r\n");
    }
    const RunResult r = run(dir.path(), kPagesnip, {"--strict", "main"});
    EXPECT_EQ(r.out, kSnipBanner);
    EXPECT_EQ(r.err, warnings + "pagesnip: 2 warnings; nothing written (--strict)\n");
    EXPECT_EQ(r.status, 1);
    // Without old files only the menu file may be there after the run, so even an empty text file
    // created before the refusal fails the test.
    EXPECT_EQ(directory_listing(dir.path()), old_files ? "main.cmd main.dis main.mnu" : "main.mnu");
    if (old_files) {
      EXPECT_EQ(read_file(dir / "main.dis"), "old\r\n");
      EXPECT_EQ(read_file(dir / "main.cmd"), "7 0 old\r\n");
    }
  }
}

// A missing input whose name with the extension in upper case exists, and a name with blanks
// given unquoted: each failure as ever, then a note that says what to do.
TEST(Diagnostics, HintsForAFileFromADosDiskAndANameWithBlanks) {
  // The first cases fail when a file is opened, the later ones when the arguments are read. Both
  // kinds have a case without a note: MAIN.Mnu, whose extension is neither all lower nor all upper
  // case, and 'my files', which names no file there is. These cases need a file system that tells
  // MAIN.DIS from MAIN.dis.
  const struct {
    const char* program;
    std::vector<std::string> files;
    // Given to the program one by one, not joined and split again by blanks. With three names the
    // complaint is about the second, 'old', while the note joins all of them; options such as -q
    // and '--' are left out of the joined name.
    std::vector<std::string> args;
    // For an argument too many the banner alone is expected, and that holds for the case with -q
    // as well.
    std::string out;
    std::string err;
  } cases[] = {
      {kPageweld,
       {"MAIN.DIS", "MAIN.CMD"},
       {"MAIN"},
       kWeldBanner + "Error occred opening : MAIN.dis\n",
       "pageweld: MAIN.dis: cannot open: No such file or directory\n"
       "pageweld: MAIN.dis: note: MAIN.DIS exists: the extensions of the menu's files are lower "
       "case (.dis, .cmd, .mnu); rename it MAIN.dis\n"},
      {kPageweld,
       {"MAIN.dis", "MAIN.CMD"},
       {"MAIN.DIS"},
       kWeldBanner + "Error occred opening : MAIN.cmd\n",
       "pageweld: MAIN.cmd: cannot open: No such file or directory\n"
       "pageweld: MAIN.cmd: note: MAIN.CMD exists: the extensions of the menu's files are lower "
       "case (.dis, .cmd, .mnu); rename it MAIN.cmd\n"},
      {kPagesnip,
       {"MAIN.MNU"},
       {"MAIN"},
       kSnipBanner + "Error occured opening : MAIN.mnu\n",
       "pagesnip: MAIN.mnu: cannot open: No such file or directory\n"
       "pagesnip: MAIN.mnu: note: MAIN.MNU exists: the extensions of the menu's files are lower "
       "case (.dis, .cmd, .mnu); rename it MAIN.mnu\n"},
      {kPagesnip,
       {"MAIN.Mnu"},
       {"MAIN"},
       kSnipBanner + "Error occured opening : MAIN.mnu\n",
       "pagesnip: MAIN.mnu: cannot open: No such file or directory\n"},
      {kPageweld,
       {"my menus.dis"},
       {"my", "menus"},
       kWeldBanner,
       "pageweld: 'menus' is an argument too many: one base name is taken\n"
       "pageweld: note: the arguments joined by a blank, 'my menus', name a menu's file: a name "
       "with blanks is one argument, in quotes: \"my menus\"\n"
       "Try 'pageweld --help' for more information.\n"},
      {kPagesnip,
       {"my old menus.mnu"},
       {"-q", "my", "old", "menus.mnu"},
       kSnipBanner,
       "pagesnip: 'old' is an argument too many: one base name is taken\n"
       "pagesnip: note: the arguments joined by a blank, 'my old menus.mnu', name a menu's file: "
       "a name with blanks is one argument, in quotes: \"my old menus.mnu\"\n"
       "Try 'pagesnip --help' for more information.\n"},
      {kPagesnip,
       {"my menus.mnu"},
       {"my", "menus"},
       kSnipBanner,
       "pagesnip: 'menus' is an argument too many: one base name is taken\n"
       "pagesnip: note: the arguments joined by a blank, 'my menus', name a menu's file: a name "
       "with blanks is one argument, in quotes: \"my menus\"\n"
       "Try 'pagesnip --help' for more information.\n"},
      {kPageweld,
       {"my menus.cmd"},
       {"--", "my", "menus.dis"},
       kWeldBanner,
       "pageweld: 'menus.dis' is an argument too many: one base name is taken\n"
       "pageweld: note: the arguments joined by a blank, 'my menus.dis', name a menu's file: a "
       "name with blanks is one argument, in quotes: \"my menus.dis\"\n"
       "Try 'pageweld --help' for more information.\n"},
      {kPageweld,
       {"my menus.dis"},
       {"my", "files"},
       kWeldBanner,
       "pageweld: 'files' is an argument too many: one base name is taken\n"
       "Try 'pageweld --help' for more information.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    TempDir dir;
    for (const std::string& file : c.files) {
      // One content serves for each file, as the runs end at a missing file or a surplus argument;
      // what matters is which names exist.
      write_file(dir / file, "7 0 m\r\n");
    }
    const RunResult r = run(dir.path(), c.program, c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // One number for two reasons: a missing file ends the program with ENOENT, which is 2, and a
    // wrong set of arguments ends it with 2 as well.
    EXPECT_EQ(r.status, 2);
  }
}

// A file without a mark whose first line has a 00 as every second byte: a note, the file read
// as ever; not with a mark, not for a line with a 00 elsewhere, not with --cp437.
TEST(Diagnostics, AFileThatLooksLikeUtf16WithoutAMarkGetsANote) {
  // The location is 1:1 whatever the bytes are, because the note is about the file as a whole.
  const std::string note =
      "main.cmd:1:1: note: every second byte of the first line is 00: the file looks like UTF-16 "
      "without a mark, and is not read as UTF-16; save it with a mark, or as UTF-8\n";
  // The lengths are passed to std::string because the texts hold 00 bytes, at the first of which a
  // plain literal would end. In '\0000' the escape takes three octal digits, so it stands for a 00
  // byte and then the character '0'; the little-endian text is therefore 7, blank, 0, CR and LF
  // with a 00 after each, 10 bytes.
  const struct {
    const char* what;
    std::string command;
    std::vector<std::string> options;
    // False also for files that nearly match: a first line of one character, a line of nothing but
    // 00 bytes, and a 00 next to another 00 where a character should stand.
    bool noted;
  } cases[] = {
      {"little-endian", std::string("7\0 \0000\0\r\0\n\0", 10), {}, true},
      {"big-endian", std::string("\0007\0 \0000\0\r\0\n", 10), {}, true},
      {"with --utf8", std::string("7\0 \0000\0\r\0\n\0", 10), {"--utf8"}, true},
      {"with --cp437", std::string("7\0 \0000\0\r\0\n\0", 10), {"--cp437"}, false},
      {"with a mark",
       std::string("\xFF\xFE"
                   "7\0 \0000\0\r\0\n\0",
                   12),
       {},
       false},
      {"one character", std::string("7\0\r\0\n\0", 6), {}, false},
      {"a 00 elsewhere", std::string("7 \0\0000\0\r\n", 8), {}, false},
      {"00 bytes only", std::string("\0\0\0\0\r\n", 6), {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // An empty display file will do, as the test looks only at the note.
    write_file(dir / "main.dis", "");
    write_file(dir / "main.cmd", c.command);
    std::vector<std::string> args = c.options;
    args.emplace_back("main");
    const RunResult r = run(dir.path(), kPageweld, args);
    // The note must be the first thing on standard error. The rest is not compared, since a file
    // read in the wrong encoding can bring warnings and errors of its own after the note.
    EXPECT_EQ(r.err.starts_with(note), c.noted) << r.err;
    // Looks for any note at all, so in the cases without one a note with other words or at another
    // place fails too.
    EXPECT_EQ(r.err.find("note:") != std::string::npos, c.noted) << r.err;
  }
}

// The offset in the runtime error is where the incomplete record starts, not where the file ends.
// With two whole records before it that is 2 * 464 = 928, or 03A0 in hexadecimal.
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
    // A testing::Message is used because the size is a number and has to be streamed into a text.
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
  // Put before the program in the shell command; when empty the program runs as whoever runs the
  // tests.
  std::string prefix;
  uid_t uid;
  gid_t gid;
  // Empty when the other members can be used. The caller has to look here first: otherwise the ids
  // are 0, which is root, and the prefix is empty.
  std::string why_not;
};
User a_user() {
  // Checked by effective id, the one that decides whether files can be opened. Handing out the
  // tests' own ids lets the caller change the owner of its files in either case; for a user who is
  // not root that change alters nothing.
  if (geteuid() != 0) {
    return {"", geteuid(), getegid(), ""};
  }
  const passwd* nobody = getpwnam("nobody");
  // The null test comes first, so without a user nobody no shell is started. The second test runs
  // setpriv once, with its output thrown away, and takes any status but 0, such as the shell's 127
  // for an unknown command, to mean that it cannot be used.
  if (nobody == nullptr || std::system("setpriv --version >/dev/null 2>&1") != 0) {
    return {"", 0, 0, "running as root, with no user nobody or no setpriv to run as one"};
  }
  // Both the real and the effective ids are changed, and --clear-groups drops the supplementary
  // groups of root, which could otherwise still open a file that the user may not.
  return {"setpriv --reuid=" + std::to_string(nobody->pw_uid) +
              " --regid=" + std::to_string(nobody->pw_gid) + " --clear-groups",
          nobody->pw_uid, nobody->pw_gid, ""};
}

TEST(Diagnostics, EachKindOfOpenFailureGivesTheSystemsText) {
  const User user = a_user();
  if (!user.why_not.empty()) {
    // Root opens a file of mode 0 without trouble, so the cases that expect 'Permission denied'
    // would fail for a reason that has nothing to do with the programs.
    GTEST_SKIP() << user.why_not;
  }
  // Covers files that are read and files that are written: the message says 'cannot open' for the
  // first and 'cannot create' for the second. The system's text follows, and the exit status is
  // the same error's number.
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
    // Each case starts from a complete set of files and spoils one. The file has to go first,
    // since a directory cannot be made under a name that is taken; for kind 'm' this removal is
    // all there is to do.
    fs::remove(dir / c.refused);
    if (c.kind == 'p') {
      write_file(dir / c.refused, "");
      // The mode is taken away after the file is written, as a user who is not root could no
      // longer open it for writing.
      fs::permissions(dir / c.refused, fs::perms::none);
    } else if (c.kind == 'd') {
      fs::create_directory(dir / c.refused);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
      // The program runs as this user and needs the other files in order to get as far as the
      // refused one. Changing the owner leaves the mode as it is, so the file of mode 0 stays
      // closed to its new owner too.
      ASSERT_EQ(lchown(entry.path().c_str(), user.uid, user.gid), 0);
    }
    // The iteration above gives the entries of the directory but not the directory itself, which
    // the user has to own in order to create files there.
    ASSERT_EQ(chown(dir.path().c_str(), user.uid, user.gid), 0);
    const RunResult r = run(dir.path(), c.program, {"main"}, user.prefix);
    EXPECT_EQ(r.out, (c.program == kPageweld ? kWeldBanner : kSnipBanner) + c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

// The steps share one directory and depend on their order: the menu from the first join is split
// by the second run and must outlive the failed join of the third.
TEST(Diagnostics, QuietLeavesOutTheBannerAndTheFinalLineOnly) {
  TempDir dir;
  write_file(dir / "main.dis", "a\r\n");
  write_file(dir / "main.cmd", "7 0 m\r\n5 /XYZ=1\r\n");
  const RunResult good = run(dir.path(), kPageweld, {"-q", "main"});
  EXPECT_EQ(good.out, "WARNING : XYZ is not supported. Ignoring command.\n");
  EXPECT_EQ(good.err,
            "main.cmd:2:3: warning: '/XYZ=1': there is no option XYZ; the token is skipped\n");
  EXPECT_EQ(good.status, 0);
  // Kept for the comparison after the join that fails. The size shows that the token skipped did
  // not cost the entry its record: one header and one entry.
  const std::string menu = read_file(dir / "main.mnu");
  EXPECT_EQ(menu.size(), 2 * menu::kRecordSize);

  const RunResult split = run(dir.path(), kPagesnip, {"--quiet", "main"});
  EXPECT_EQ(split.out, "");
  EXPECT_EQ(split.err, "");
  EXPECT_EQ(split.status, 0);
  // The split has replaced the command file. The unknown option is gone, as it was never stored,
  // and the entry comes out with /FGC=7, which its line did not give.
  EXPECT_EQ(read_file(dir / "main.cmd"), "7 0 m\r\n5 /FGC=7\r\n");

  // A header line of 5 characters with CR and LF takes 7 bytes, so the wrong function number is at
  // offset 0007. The status and both texts must come through in spite of -q.
  write_file(dir / "main.cmd", "7 0 m\r\nx\r\n");
  const RunResult bad = run(dir.path(), kPageweld, {"-q", "main"});
  EXPECT_EQ(bad.out, "Runtime error 106 at 0000:0007.\n");
  EXPECT_EQ(bad.err,
            "main.cmd:2:1: error: the function number 'x' is not a number: a number is an optional "
            "sign, then decimal digits or '$' and hexadecimal digits\n");
  EXPECT_EQ(bad.status, 106);
  // The join was stopped by a fatal error, and the menu file from the first run must still be
  // there unchanged.
  EXPECT_EQ(read_file(dir / "main.mnu"), menu);

  // One byte more than a whole record: record 1 can be read, and record 2 starts at 464, or 01D0
  // in hexadecimal, with a single byte.
  write_file(dir / "main.mnu", std::string(465, '\0'));
  const RunResult short_menu = run(dir.path(), kPagesnip, {"-q", "main"});
  EXPECT_EQ(short_menu.out, "Runtime error 100 at 0000:01D0.\n");
  EXPECT_EQ(short_menu.err,
            "main.mnu: record 2: error: the file holds only 1 of this record's 464 bytes; a menu "
            "file is whole records\n");
  EXPECT_EQ(short_menu.status, 100);
}

// The lines of a text, each with its line end.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // A last piece without a line end still counts as a line, so the parts put together always
    // give the text back: 'a\nb' makes 'a\n' and 'b'. An empty text gives no lines.
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, next - start));
    start = next;
  }
  return lines;
}

// A menu of `entries` entries, each with a warning (a standard-output line and its
// standard-error line), and, when `fatal`, a last line whose function number stops the join.
void write_warning_menu(const fs::path& dir, std::size_t entries, bool fatal) {
  std::string display, command = "7 0 m\r\n";
  for (std::size_t i = 0; i < entries; ++i) {
    display += "entry " + std::to_string(i) + "\r\n";
    // The running number makes each warning different, so two lines that changed places or a line
    // written twice cannot go unnoticed. The x makes each value a non-number, which is one warning
    // per entry on both streams.
    command += "1 /SEC=x" + std::to_string(i) + "\r\n";
  }
  write_file(dir / "main.dis", display);
  // The extra line has no display line, but its function number stops the join before that could
  // be reported. It therefore adds one error and no warning.
  write_file(dir / "main.cmd", command + (fatal ? "abc\r\n" : ""));
}

// Standard output and standard error into one file, as the lines were said: the banner, each
// warning's two lines, and the last line with, for a fatal stop, its diagnostic. `opens` is how
// the shell gives the two streams the file; "separately" opens it twice, each stream with an
// offset of its own, so that each line overwrites what the other stream wrote at its offset.
std::string one_file(const RunResult& apart, bool fatal, bool separately) {
  // Taken from a run whose streams were caught separately, where the order between the two is
  // lost; the loop below puts it back. It relies on one standard-error line for each warning on
  // standard output, and the caller checks the line counts before it calls.
  const std::vector<std::string> out = lines_of(apart.out), err = lines_of(apart.err);
  std::vector<std::pair<int, std::string>> said;
  said.emplace_back(1, out.front());
  // The banner at index 0 has no partner on standard error, so output line i goes with error line
  // i - 1. Writing the bound as i + 1 leaves the last line out and cannot wrap below zero.
  for (std::size_t i = 1; i + 1 < out.size(); ++i) {
    said.emplace_back(1, out[i]);
    said.emplace_back(2, err[i - 1]);
  }
  said.emplace_back(1, out.back());
  // The runtime error line is said before its diagnostic, unlike the final line of a good join,
  // which has nothing after it.
  if (fatal) {
    said.emplace_back(2, err.back());
  }
  std::string file;
  // Indexed by stream number, 1 or 2, so element 0 is not used. When the streams share an offset,
  // both go through element 1.
  std::size_t offsets[3] = {};
  for (const auto& [stream, line] : said) {
    std::size_t& at = offsets[separately ? stream : 1];
    // The text only ever grows, and before the replacement it reaches at least to the end of this
    // line, so exactly that many bytes are overwritten. With separate offsets the first error line
    // lands at 0, on top of the banner, just as it would in the file.
    file.resize(std::max(file.size(), at + line.size()));
    file.replace(at, line.size(), line);
    at += line.size();
  }
  return file;
}

// Lines are held and written a buffer at a time (thousands of lines here, more than a buffer
// holds); whichever way the two streams share a file, it gets the lines in the order said, and
// every line said before a fatal stop is in its file.
TEST(ConsoleLines, OneFileForBothStreamsHoldsTheLinesInTheOrderSaid) {
  for (const bool fatal : {false, true}) {
    SCOPED_TRACE(fatal ? "a fatal stop after the warnings" : "a join with a warning an entry");
    TempDir dir;
    // The fatal line comes after 3000 entry lines. Each takes 10 bytes and the digits of its
    // number, 10890 digits in all, so the offset is 7 + 30000 + 10890 = 40897, or 9FC1 in
    // hexadecimal.
    write_warning_menu(dir.path(), 3000, fatal);
    // This run is the reference for each way of sharing below, so its counts and its first and
    // last lines are checked before anything is built on them.
    const RunResult apart = run(dir.path(), kPageweld, {"main"});
    ASSERT_EQ(apart.status, fatal ? 106 : 0);
    // The banner, 3000 warnings and a last line; a fatal stop replaces the final line by the
    // runtime error, so the count is the same. These checks have to stop the test, because
    // one_file indexes the lines by these numbers.
    ASSERT_EQ(lines_of(apart.out).size(), 3002u);
    ASSERT_EQ(lines_of(apart.err).size(), fatal ? 3001u : 3000u);
    EXPECT_EQ(lines_of(apart.out)[1], "WARNING : x0 is not a number. Value 0 used.\n");
    EXPECT_EQ(lines_of(apart.out).back(),
              fatal ? "Runtime error 106 at 0000:9FC1.\n" : "Few, its done.\n");
    EXPECT_EQ(lines_of(apart.err).back(),
              fatal ? "main.cmd:3002:1: error: the function number 'abc' is not a number: a "
                      "number is an optional sign, then decimal digits or '$' and hexadecimal "
                      "digits\n"
                    : "main.cmd:3001:3: warning: '/SEC=x2999': the value 'x2999' is not a "
                      "number; SEC stored 0\n");
    struct Way {
      const char* shell;  // after the command
      bool separately;
      // False for the pipe: the shell returns the status of the last command of a pipeline, which
      // is cat and not the joiner.
      bool status;  // the shell's status is the program's
    };
    const Way ways[] = {
        {">log 2>&1", false, true},         // one open file: one offset
        {">>log 2>>log", false, true},      // opened twice for appending: each write at the end
        {"2>&1 | cat >log", false, false},  // a pipe
        {">log 2>log", true, true},         // opened twice: each stream its own offset
        {"2>log >log", true, true},
    };
    for (const Way& way : ways) {
      SCOPED_TRACE(way.shell);
      // The ways that open the log for appending would otherwise add to the log of the way before.
      // Removing a file that is not there is no error, so the first round needs no special case.
      fs::remove(dir / "log");
      const std::string command = "cd " + shell_quote(dir.path().string()) + " && " +
                                  shell_quote(kPageweld) + " main </dev/null " + way.shell;
      // Waits for the shell, and in the pipe case the shell waits for cat, so the log is complete
      // when it is read.
      const int status = std::system(command.c_str());
      if (way.status) {
        // A shell ended by a signal has no exit status; -1 stands for that and equals neither of
        // the expected values.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, fatal ? 106 : 0);
      }
      const std::string log = read_file(dir / "log");
      const std::string expected = one_file(apart, fatal, way.separately);
      // Checked by itself because two numbers are short to print and show at once whether text was
      // lost or added, or only changed its place.
      EXPECT_EQ(log.size(), expected.size());
      // Compared whole, but not printed whole: thousands of lines.
      EXPECT_TRUE(log == expected)
          << "first difference at byte "
          << std::distance(
                 log.begin(),
                 std::mismatch(log.begin(), log.end(), expected.begin(), expected.end()).first);
    }
  }
}

}  // namespace
}  // namespace menu_test
