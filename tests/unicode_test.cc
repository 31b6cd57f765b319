// pageweld on UTF-8 and UTF-16 text files, as Notepad, PowerShell and UTF-8 editors write them,
// and pagesnip --utf8: each character is stored as its code page 437 byte, a bad sequence or a
// character code page 437 lacks is fatal (EILSEQ) at its offset in the file with nothing
// replaced, and a --utf8 split is the code page 437 split in UTF-8.
#include <cerrno>

#include "tests/end_to_end.h"

namespace menu_test {
namespace {

using menu::MenuRecord;

const std::string kMark = "\xEF\xBB\xBF";

std::string utf16(std::u16string_view text, bool little_endian) {
  std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t c : text) {
    const char low = static_cast<char>(c & 0xFF);
    const char high = static_cast<char>(c >> 8);
    bytes += little_endian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

std::string fatal(int number, unsigned offset) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\n", number, offset >> 16,
                offset & 0xFFFF);
  return line;
}

// The menu every encoding of these files means: box-drawing and accented characters stored
// as their code page 437 bytes.
const std::string kDisplay437 = "\xC9\xCD\xBB Men\x81\r\nPlain\r\n";
const std::string kCommand437 = "14 1 Caf\x82 top\r\n5 /SEC=10 /MIS=na\x8Bve\r\n3 /AGE=1\r\n";
const std::string kDisplay8 = "╔═╗ Menü\r\nPlain\r\n";
const std::string kCommand8 = "14 1 Café top\r\n5 /SEC=10 /MIS=naïve\r\n3 /AGE=1\r\n";
const std::u16string kDisplay16 = u"╔═╗ Menü\r\nPlain\r\n";
const std::u16string kCommand16 = u"14 1 Café top\r\n5 /SEC=10 /MIS=naïve\r\n3 /AGE=1\r\n";

std::string meant() {
  return header(14, 1, "Caf\x82 top") +
         entry(5, "\xC9\xCD\xBB Men\x81",
               [](MenuRecord& r) {
                 r.SEC = 10;
                 r.MIS.assign("na\x8Bve");
               }) +
         entry(3, "Plain", [](MenuRecord& r) { r.AGE = 1; });
}

struct UnicodeCase {
  const char* name;
  std::vector<std::string> args;
  std::string display;
  std::string command;
  std::string messages;  // between the banner and the final line, or the fatal line
  std::string menu;      // the menu made, or empty: a fatal error leaves the old one
  int status = 0;
};

void expect_case(const UnicodeCase& c) {
  SCOPED_TRACE(c.name);
  TempDir dir;
  write_file(dir / "main.dis", c.display);
  write_file(dir / "main.cmd", c.command);
  write_file(dir / "main.mnu", "the old menu");
  const RunResult r = run(dir.path(), kPageweld, c.args);
  EXPECT_EQ(r.status, c.status);
  if (c.status == 0) {
    EXPECT_EQ(r.out, kWeldBanner + c.messages + kDone);
    const std::string menu = read_file(dir / "main.mnu");
    EXPECT_TRUE(menu == c.menu) << first_difference(menu, c.menu);
  } else {
    EXPECT_EQ(r.out, kWeldBanner + c.messages);
    EXPECT_EQ(read_file(dir / "main.mnu"), "the old menu");
    EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis main.mnu");
  }
}

TEST(Unicode, EachEncodingOfAMenuJoinsToItsCodePage437Bytes) {
  const std::vector<std::string> plain = {"main"};
  const std::vector<std::string> utf8 = {"--utf8", "main"};
  const UnicodeCase cases[] = {
      {"code page 437", plain, kDisplay437, kCommand437, "", meant()},
      // Notepad's UTF-8, PowerShell 7's Out-File -Encoding utf8BOM.
      {"UTF-8 with the mark", plain, kMark + kDisplay8, kMark + kCommand8, "", meant()},
      {"UTF-8 with --utf8", utf8, kDisplay8, kCommand8, "", meant()},
      {"UTF-8 with the mark and --utf8", utf8, kMark + kDisplay8, kMark + kCommand8, "", meant()},
      // PowerShell 5.1's > and Notepad's "Unicode".
      {"UTF-16 LE", plain, utf16(kDisplay16, true), utf16(kCommand16, true), "", meant()},
      {"UTF-16 BE", plain, utf16(kDisplay16, false), utf16(kCommand16, false), "", meant()},
      {"each file in its own encoding", plain, utf16(kDisplay16, true), kMark + kCommand8, "",
       meant()},
      {"UTF-8 with the mark, LF only", plain, kMark + "╔═╗ Menü\nPlain\n",
       kMark + "14 1 Café top\n5 /SEC=10 /MIS=naïve\n3 /AGE=1\n", "", meant()},
      {"UTF-16 LE, LF only", plain, utf16(u"╔═╗ Menü\nPlain\n", true),
       utf16(u"14 1 Café top\n5 /SEC=10 /MIS=naïve\n3 /AGE=1\n", true), "", meant()},
      {"UTF-16 LE, CR CR LF", plain, utf16(u"╔═╗ Menü\r\r\nPlain\r\r\n", true),
       utf16(u"14 1 Café top\r\r\n5 /SEC=10 /MIS=naïve\r\r\n3 /AGE=1\r\r\n", true), "", meant()},
      // The first characters of a UTF-16 display file may all be above U+00FF; its line end
      // (0D 00) is not.
      {"UTF-16 LE, a first line of box-drawing characters", plain,
       utf16(u"╔══════════════════════════════════════╗\r\nPlain\r\n", true), kCommand437, "",
       header(14, 1, "Caf\x82 top") +
           entry(5, "\xC9" + std::string(38, '\xCD') + "\xBB",
                 [](MenuRecord& r) {
                   r.SEC = 10;
                   r.MIS.assign("na\x8Bve");
                 }) +
           entry(3, "Plain", [](MenuRecord& r) { r.AGE = 1; })},
      // A code page 437 line that starts with a hard blank and a square (FF FE) has no 00 byte
      // among its first characters: it stays code page 437.
      {"code page 437 starting with FF FE", plain, "\xFF\xFE Menu\r\nPlain\r\n", kCommand437, "",
       header(14, 1, "Caf\x82 top") +
           entry(5, "\xFF\xFE Menu",
                 [](MenuRecord& r) {
                   r.SEC = 10;
                   r.MIS.assign("na\x8Bve");
                 }) +
           entry(3, "Plain", [](MenuRecord& r) { r.AGE = 1; })},
  };
  for (const UnicodeCase& c : cases) {
    expect_case(c);
  }
}

TEST(Unicode, TheCapsCountStoredCharacters) {
  const std::string box = "═";  // three bytes in UTF-8, one stored
  std::string b135, b136;
  for (int i = 0; i < 135; ++i) {
    b135 += box;
  }
  b136 = b135 + box;
  const std::string command = "7 0 \r\n1\r\n2\r\n";
  const UnicodeCase cases[] = {
      {"135 box characters (405 bytes) are stored whole",
       {"main"},
       kMark + b135 + "\r\nb\r\n",
       command,
       "",
       header(7, 0) + entry(1, std::string(135, '\xCD')) + entry(2, "b")},
      {"136 are cut to 135",
       {"main"},
       kMark + b136 + "\r\nb\r\n",
       command,
       "",
       header(7, 0) + entry(1, std::string(135, '\xCD')) + entry(2, "b")},
      {"UTF-16: 136 are cut to 135",
       {"main"},
       utf16(std::u16string(136, u'═') + u"\r\nb\r\n", true),
       command,
       "",
       header(7, 0) + entry(1, std::string(135, '\xCD')) + entry(2, "b")},
      // A Ctrl-Z ends the file: what follows it is never decoded.
      {"Ctrl-Z in UTF-8",
       {"main"},
       kMark + "a\r\n\x1A\xFF\xC3",
       command,
       "",
       header(7, 0) + entry(1, "a") + entry(2, ";")},
      {"Ctrl-Z in UTF-16",
       {"main"},
       utf16(u"a\r\n\x1A", true) + "\x00\xD8"
                                   "\x01",
       command,
       "",
       header(7, 0) + entry(1, "a") + entry(2, ";")},
  };
  for (const UnicodeCase& c : cases) {
    expect_case(c);
  }
}

TEST(Unicode, ABadSequenceIsFatalAtItsOffsetAndReplacesNothing) {
  const int eilseq = EILSEQ;
  const std::string command = "7 0 \r\n1\r\n2\r\n";
  const UnicodeCase cases[] = {
      // Offsets in the file as stored: after the three bytes of the mark and "Ab\r\n".
      {"invalid UTF-8 after the mark",
       {"main"},
       kMark + "Ab\r\n\xC3\x28\r\n",
       command,
       fatal(eilseq, 7),
       "",
       eilseq},
      {"U+2713, which code page 437 lacks",
       {"main"},
       kMark + "Ab\r\n✓\r\n",
       command,
       fatal(eilseq, 7),
       "",
       eilseq},
      {"an overlong form",
       {"main"},
       kMark + "Ab\xC0\x80\r\n",
       command,
       fatal(eilseq, 5),
       "",
       eilseq},
      {"a surrogate in UTF-8",
       {"main"},
       kMark + "Ab\xED\xA0\x80\r\n",
       command,
       fatal(eilseq, 5),
       "",
       eilseq},
      {"a byte that starts nothing",
       {"main"},
       kMark + "\x80",
       command,
       fatal(eilseq, 3),
       "",
       eilseq},
      {"a sequence cut by the end of the file",
       {"main"},
       kMark + "Ab\r\n\xE2\x95",
       command,
       fatal(eilseq, 7),
       "",
       eilseq},
      {"a character beyond U+FFFF",
       {"main"},
       kMark + "Ab\xF0\x9F\x98\x80",
       command,
       fatal(eilseq, 5),
       "",
       eilseq},
      {"--utf8 on a code page 437 file",
       {"--utf8", "main"},
       "Ab\r\n\xC9\xCD\r\n",
       command,
       fatal(eilseq, 4),
       "",
       eilseq},
      {"UTF-16: U+2713",
       {"main"},
       utf16(u"Ab\r\n✓\r\n", true),
       command,
       fatal(eilseq, 10),
       "",
       eilseq},
      {"UTF-16: a lone surrogate",
       {"main"},
       utf16(u"Ab\r\n\xD800x\r\n", false),
       command,
       fatal(eilseq, 10),
       "",
       eilseq},
      {"UTF-16: a surrogate pair",
       {"main"},
       utf16(u"Ab\r\n\U0001F600\r\n", true),
       command,
       fatal(eilseq, 10),
       "",
       eilseq},
      {"UTF-16: half a character at the end",
       {"main"},
       utf16(u"Ab\r\n", true) + "x",
       command,
       fatal(eilseq, 10),
       "",
       eilseq},
      // The command file; the warnings of the lines before the bad one come first.
      {"in the command file, after a warning",
       {"main"},
       "a\r\nb\r\n",
       kMark + "7 0 \r\n1 /XYZ=1\r\n2 /MIS=\xE2\x9C\x93\r\n",
       "WARNING : XYZ is not supported. Ignoring command.\n" + fatal(eilseq, 26),
       "",
       eilseq},
      // A bad function number after UTF-8 text: located in the file's bytes, not the stored.
      {"106 after UTF-8 text",
       {"main"},
       "a\r\nb\r\n",
       kMark + "7 0 Ünïcödé\r\n1\r\nabc\r\n",
       fatal(106, 23),
       "",
       106},
      {"106 in UTF-16",
       {"main"},
       "a\r\nb\r\n",
       utf16(u"7 0 Ünï\r\n1\r\nabc\r\n", true),
       fatal(106, 26),
       "",
       106},
  };
  for (const UnicodeCase& c : cases) {
    expect_case(c);
  }
}

TEST(Unicode, TheWarningsQuoteTheTextInTheCommandFilesEncoding) {
  const UnicodeCase cases[] = {
      {"--utf8",
       {"--utf8", "main"},
       "a\r\n",
       "7 0 \r\n1 /SEC=é /É=1\r\n",
       "WARNING : é is not a number. Value 0 used.\nWARNING : É is not supported. Ignoring "
       "command.\n",
       header(7, 0) + entry(1, "a")},
      // Without it, in the file's own encoding.
      {"UTF-8 by its mark",
       {"main"},
       "a\r\n",
       kMark + "7 0 \r\n1 /SEC=é\r\n",
       "WARNING : é is not a number. Value 0 used.\n",
       header(7, 0) + entry(1, "a")},
      {"UTF-8 found",
       {"main"},
       "a\r\n",
       "7 0 \r\n1 /SEC=é\r\n",
       "WARNING : é is not a number. Value 0 used.\n",
       header(7, 0) + entry(1, "a")},
      {"UTF-16",
       {"main"},
       "a\r\n",
       utf16(u"7 0 \r\n1 /SEC=é\r\n", true),
       "WARNING : é is not a number. Value 0 used.\n",
       header(7, 0) + entry(1, "a")},
      // A UTF-8 display file changes nothing for the command file's quotes.
      {"code page 437",
       {"main"},
       "é\r\n",
       "7 0 \r\n1 /SEC=\x82\r\n",
       "WARNING : \x82 is not a number. Value 0 used.\n",
       header(7, 0) + entry(1, "\x82")},
      {"code page 437 with --cp437",
       {"--cp437", "main"},
       "a\r\n",
       "7 0 \r\n1 /SEC=é\r\n",
       "WARNING : é is not a number. Value 0 used.\n",
       header(7, 0) + entry(1, "a")},
  };
  for (const UnicodeCase& c : cases) {
    expect_case(c);
  }
}

// A menu that holds every byte value in its texts, hot keys and MIS texts.
std::string every_byte_menu() {
  std::string menu = header(7, 0, "Top \x80\xC9\xFF");
  for (int k = 0; k < 256; ++k) {
    menu += record([k](MenuRecord& r) {
      r.function = static_cast<std::uint8_t>(k % 255 + 1);
      std::string text = k == 0 ? "Menu" : "";
      std::string mis;
      for (int i = 0; i < 8; ++i) {
        text += static_cast<char>((k + i) % 256);
        mis += static_cast<char>((255 - k + i) % 256);
      }
      r.text.assign(text);
      r.HOT.assign(std::string(1, static_cast<char>(k)));
      r.MIS.assign(mis);
    });
  }
  return menu;
}

TEST(Utf8Split, IsTheCodePage437SplitInUtf8AndJoinsBackToTheSameMenu) {
  TempDir dir;
  fs::create_directory(dir / "cp437");
  fs::create_directory(dir / "utf8");
  const std::string menu = every_byte_menu();
  write_file(dir / "cp437/m.mnu", menu);
  write_file(dir / "utf8/m.mnu", menu);
  ASSERT_EQ(run(dir / "cp437", kPagesnip, {"m"}).out, kSnipBanner + kDone);
  const RunResult split = run(dir / "utf8", kPagesnip, {"--utf8", "m"});
  EXPECT_EQ(split.out, kSnipBanner + kDone);
  EXPECT_EQ(split.status, 0);
  for (const char* file : {"m.dis", "m.cmd"}) {
    SCOPED_TRACE(file);
    const RunResult iconv = run(dir / "cp437", "iconv", {"-f", "IBM437", "-t", "UTF-8", file});
    ASSERT_EQ(iconv.status, 0) << iconv.err;
    const std::string utf8 = read_file(dir / "utf8" / file);
    EXPECT_TRUE(utf8 == iconv.out) << first_difference(utf8, iconv.out);
  }
  // Joined again, each pair gives the same menu bytes and console lines.
  const RunResult from_cp437 = run(dir / "cp437", kPageweld, {"m"});
  const RunResult from_utf8 = run(dir / "utf8", kPageweld, {"m"});
  EXPECT_EQ(from_utf8.out, from_cp437.out);
  EXPECT_EQ(from_utf8.status, from_cp437.status);
  EXPECT_EQ(read_file(dir / "utf8/m.mnu"), read_file(dir / "cp437/m.mnu"));
  // And --utf8 reads them as well.
  EXPECT_EQ(run(dir / "utf8", kPageweld, {"--utf8", "m"}).out, from_cp437.out);
  EXPECT_EQ(read_file(dir / "utf8/m.mnu"), read_file(dir / "cp437/m.mnu"));
}

TEST(Utf8Split, OfAnEmptyMenuWritesEmptyFiles) {
  TempDir dir;
  write_file(dir / "m.mnu", "");
  const RunResult split = run(dir.path(), kPagesnip, {"--utf8", "m"});
  EXPECT_EQ(split.out, kSnipBanner + kDone);
  EXPECT_EQ(read_file(dir / "m.dis"), "");
  EXPECT_EQ(read_file(dir / "m.cmd"), "");
  EXPECT_EQ(run(dir.path(), kPageweld, {"m"}).out, kWeldBanner + kDone);
  EXPECT_EQ(read_file(dir / "m.mnu"), "");
}

// The bundled examples split in UTF-8 and joined again are the examples' own menus.
TEST(Utf8Split, OfTheExamplesJoinsBackToTheirBytes) {
  for (const char* name : {"main", "welcome"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    fs::copy_file(fs::path(EXAMPLES_DIR) / (std::string(name) + ".dis"), dir / "m.dis");
    fs::copy_file(fs::path(EXAMPLES_DIR) / (std::string(name) + ".cmd"), dir / "m.cmd");
    ASSERT_EQ(run(dir.path(), kPageweld, {"m"}).status, 0);
    const std::string joined = read_file(dir / "m.mnu");
    ASSERT_EQ(run(dir.path(), kPagesnip, {"--utf8", "m"}).status, 0);
    // No mark: the file begins with its text (an escape sequence in both).
    EXPECT_EQ(read_file(dir / "m.dis").substr(0, 2), "\x1B[");
    const RunResult again = run(dir.path(), kPageweld, {"m"});
    EXPECT_EQ(again.out, kWeldBanner + kDone);
    EXPECT_EQ(read_file(dir / "m.mnu"), joined);
  }
}

}  // namespace
}  // namespace menu_test
