// pageweld on UTF-8 and UTF-16 text files, as Notepad, PowerShell and UTF-8 editors write them,
// and pagesnip --utf8: each character is stored as its code page 437 byte, a bad sequence or a
// character code page 437 lacks is fatal (EILSEQ) at its offset in the file with nothing
// replaced, and a --utf8 split is the code page 437 split in UTF-8.
#include <cerrno>

#include "system/code_page_437.h"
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

// Files as editors and tools write them, joined without an option and with each: UTF-8 without
// a mark is found by its bytes, a mark wins over --utf8, --cp437 takes every byte as it stands.
TEST(Encodings, EachFileIsReadAsItsToolWroteIt) {
  const std::vector<std::string> plain = {"main"};
  const std::vector<std::string> utf8 = {"--utf8", "main"};
  const std::vector<std::string> cp437 = {"--cp437", "main"};
  const std::string command = "7 0 \r\n1\r\n";
  const UnicodeCase cases[] = {
      // vim, nano, VS Code, Python, Notepad's "UTF-8".
      {"UTF-8 without a mark", plain, kDisplay8, kCommand8, "", meant()},
      {"UTF-8 without a mark, with --utf8", utf8, kDisplay8, kCommand8, "", meant()},
      // C3 A9 is "├⌐" in code page 437 and é in UTF-8: read as é, byte for byte with --cp437.
      {"C3 A9", plain, "\xC3\xA9\r\n", command, "", header(7, 0) + entry(1, "\x82")},
      {"C3 A9 with --cp437", cp437, "\xC3\xA9\r\n", command, "",
       header(7, 0) + entry(1, "\xC3\xA9")},
      // PowerShell 5.1's UTF-16 with its mark, under --utf8 too.
      {"UTF-16 LE with --utf8", utf8, utf16(kDisplay16, true), utf16(kCommand16, true), "",
       meant()},
      {"UTF-16 BE with --utf8", utf8, utf16(kDisplay16, false), utf16(kCommand16, false), "",
       meant()},
      // With --cp437 a mark is text like any other bytes.
      {"the UTF-8 mark with --cp437", cp437, kMark + "Ab\r\n", command, "",
       header(7, 0) + entry(1, kMark + "Ab")},
      {"UTF-16 with --cp437", cp437, utf16(u"A\r", true), command, "",
       header(7, 0) + entry(1, std::string("\xFF\xFE"
                                           "A\0",
                                           4))},
      // Not UTF-8: a byte that begins nothing, a sequence cut by the end or a Ctrl-Z, a
      // character code page 437 lacks, the overlong E0 83 A9, a second byte 11xxxxxx.
      {"a byte that begins nothing", plain, "\xC9\xCD\r\n", command, "",
       header(7, 0) + entry(1, "\xC9\xCD")},
      {"cut by the end", plain, "ab\xC3", command, "", header(7, 0) + entry(1, "ab\xC3")},
      {"cut by a Ctrl-Z", plain, "ab\xC3\x1A\xA9", command, "", header(7, 0) + entry(1, "ab\xC3")},
      {"U+2713", plain, "\xE2\x9C\x93\r\n", command, "", header(7, 0) + entry(1, "\xE2\x9C\x93")},
      {"E0 83 A9", plain, "\xE0\x83\xA9\r\n", command, "", header(7, 0) + entry(1, "\xE0\x83\xA9")},
      {"C3 E9", plain, "\xC3\xE9\r\n", command, "", header(7, 0) + entry(1, "\xC3\xE9")},
      {"U+0080", plain, "\xC2\x80\r\n", command, "", header(7, 0) + entry(1, "\xC2\x80")},
      // È lies between two of the table's characters (Ç U+00C7 below, É U+00C9 above).
      {"U+00C8", plain, "\xC3\x88\r\n", command, "", header(7, 0) + entry(1, "\xC3\x88")},
      {"U+00C9 beside it", plain, "\xC3\x89\r\n", command, "", header(7, 0) + entry(1, "\x90")},
      // The 256th UTF-16 unit after the mark still decides; the 257th does not.
      {"a low character as the 256th unit", plain, utf16(std::u16string(255, u'═') + u"A\r", true),
       command, "", header(7, 0) + entry(1, std::string(135, '\xCD'))},
      {"a low character as the 257th unit", plain, utf16(std::u16string(256, u'═') + u"A\r", true),
       command, "",
       header(7, 0) + entry(1, ("\xFF\xFE" +
                                [] {
                                  std::string pairs;
                                  for (int i = 0; i < 256; ++i) {
                                    pairs += "P%";  // 50 25, the unit of ═
                                  }
                                  return pairs;
                                }())
                                   .substr(0, 135))},
  };
  for (const UnicodeCase& c : cases) {
    expect_case(c);
  }
}

// The window that decides: kUtf8Window bytes from the first byte above 127. A bad byte at its
// last byte makes the file code page 437; one just past it is read as UTF-8, and stops there.
TEST(Encodings, TheFirst65536BytesFromTheFirstHighByteDecide) {
  const int eilseq = EILSEQ;
  const std::size_t lines = 700;
  // Line 1 "pad" and a UTF-8 é at byte 5, then lines of 98 'x', CR LF.
  std::string display = "pad\r\n\xC3\xA9\r\n";
  for (std::size_t i = 0; i < lines; ++i) {
    display += std::string(98, 'x') + "\r\n";
  }
  std::string command = "7 0 \r\n";
  for (std::size_t i = 0; i < lines + 2; ++i) {
    command += "1\r\n";
  }
  const std::size_t high = 5;
  const struct {
    std::size_t after;  // bytes after the first byte above 127
    std::string bytes;
  } cases[] = {
      {65535, "\xFF"},      // its last byte: code page 437
      {65536, "\xFF"},      // just past it: UTF-8, which stops there
      {65535, "\xC3\xA9"},  // a sequence cut by the window's end counts as UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    std::string bad = display;
    bad.replace(high + c.after, c.bytes.size(), c.bytes);
    TempDir dir;
    write_file(dir / "main.dis", bad);
    write_file(dir / "main.cmd", command);
    const RunResult r = run(dir.path(), kPageweld, {"main"});
    if (c.bytes.size() == 2 || c.after == 65535) {
      EXPECT_EQ(r.out, kWeldBanner + kDone);
      // Code page 437: é is its two bytes; UTF-8: its one.
      EXPECT_EQ(read_file(dir / "main.mnu").substr(2 * 464, 464),
                entry(1, c.bytes.size() == 2 ? "\x82" : "\xC3\xA9").substr(0, 464));
    } else {
      EXPECT_EQ(r.out, kWeldBanner + fatal(eilseq, static_cast<unsigned>(high + c.after)));
      const std::size_t at = high + c.after - 9;  // in the lines of 100 bytes after line 2
      EXPECT_EQ(r.err, "main.dis:" + std::to_string(3 + at / 100) + ":" +
                           std::to_string(at % 100 + 1) +
                           ": error: the byte FF is not UTF-8: the file is read as UTF-8 (its "
                           "bytes from the first one above 127 on are UTF-8); --cp437 reads it "
                           "byte for byte\n");
      EXPECT_EQ(r.status, eilseq);
    }
  }
  // The first byte above 127 past the first 64 KiB still decides.
  std::string late;
  while (late.size() < 70000) {
    late += std::string(98, 'x') + "\r\n";
  }
  const std::size_t late_lines = late.size() / 100;
  late += "\xC3\xA9\r\n";
  std::string late_command = "7 0 \r\n";
  for (std::size_t i = 0; i < late_lines + 1; ++i) {
    late_command += "1\r\n";
  }
  TempDir dir;
  write_file(dir / "main.dis", late);
  write_file(dir / "main.cmd", late_command);
  EXPECT_EQ(run(dir.path(), kPageweld, {"main"}).out, kWeldBanner + kDone);
  const std::string menu = read_file(dir / "main.mnu");
  EXPECT_EQ(menu.substr(menu.size() - 464), entry(1, "\x82").substr(0, 464));
}

// The standard-error line of each kind of stop: where, what, how the file was read, the way out.
TEST(Encodings, AStopSaysWhereWhatAndHowTheFileWasRead) {
  const int eilseq = EILSEQ;
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string display;
    unsigned offset;
    std::string err;
  } cases[] = {
      {"a bad sequence after the mark",
       {"main"},
       kMark + "ab\r\nc\xC3\xE9\r\n",
       8,
       "main.dis:2:2: error: the bytes C3 E9 are not UTF-8: the file is read as UTF-8 (its mark "
       "EF BB BF); --cp437 reads it byte for byte\n"},
      {"a character code page 437 lacks, under --utf8",
       {"--utf8", "main"},
       "ab\xF0\x9F\x98\x80\r\n",
       2,
       "main.dis:1:3: error: the character U+1F600 (\xF0\x9F\x98\x80) is not in code page 437: "
       "the file is read as UTF-8 (--utf8); drop --utf8, or give --cp437, to read it byte for "
       "byte\n"},
      {"a control character is named by its number alone",
       {"--utf8", "main"},
       "\xC2\x85\r\n",
       0,
       "main.dis:1:1: error: the character U+0085 is not in code page 437: the file is read as "
       "UTF-8 (--utf8); drop --utf8, or give --cp437, to read it byte for byte\n"},
      {"a UTF-16 surrogate pair",
       {"main"},
       utf16(u"a\r\n\r\r\U0001F600", true),
       12,
       "main.dis:4:1: error: the character U+1F600 (\xF0\x9F\x98\x80) is not in code page 437: "
       "the file is read as UTF-16 little-endian (its mark FF FE); --cp437 reads it byte for "
       "byte\n"},
      {"a lone surrogate in UTF-16 BE",
       {"main"},
       utf16(u"ab\xD800", false),
       6,
       "main.dis:1:3: error: the bytes D8 00 are not UTF-16: the file is read as UTF-16 "
       "big-endian (its mark FE FF); --cp437 reads it byte for byte\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "main.dis", c.display);
    write_file(dir / "main.cmd", "7 0 \r\n1\r\n2\r\n3\r\n4\r\n");
    const RunResult r = run(dir.path(), kPageweld, c.args);
    EXPECT_EQ(r.out, kWeldBanner + fatal(eilseq, c.offset));
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, eilseq);
  }
}

// Menus whose code page 437 texts would read back otherwise: split by default they come out in
// UTF-8 with the mark and a note; with --cp437 as stored; with --utf8 in UTF-8 without a mark.
// Each joins back (the --cp437 split with --cp437) to the same menu.
TEST(Encodings, EverySplitJoinsBackToTheSameMenu) {
  const struct {
    const char* name;
    std::string text;
    std::string why;  // the note's reason, or empty: no note, written as stored
  } cases[] = {
      {"├⌐", "\xC3\xA9", "UTF-8, as its bytes above 127 form UTF-8"},
      {"∩╗┐ first", "\xEF\xBB\xBFText", "UTF-8, as it begins with the mark EF BB BF"},
      {"a hard blank, ■ and a NUL",
       std::string("\xFF\xFE"
                   "A\0",
                   4),
       "UTF-16, as it begins with a UTF-16 mark and holds a 00 after it"},
      {"a hard blank and ■ without a NUL",
       "\xFF\xFE"
       "AB",
       ""},
      {"╔═╗, not UTF-8", "\xC9\xCD\xBB", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string menu = header(7, 0) + entry(1, c.text);
    for (const std::string option : {"", "--cp437", "--utf8"}) {
      SCOPED_TRACE(option);
      TempDir dir;
      write_file(dir / "m.mnu", menu);
      std::vector<std::string> args = {"m"};
      if (!option.empty()) {
        args.insert(args.begin(), option);
      }
      const RunResult split = run(dir.path(), kPagesnip, args);
      EXPECT_EQ(split.out, kSnipBanner + kDone);
      EXPECT_EQ(split.status, 0);
      const std::string display = read_file(dir / "m.dis");
      char utf8[64];
      const std::string as_utf8(utf8,
                                static_cast<std::size_t>(menu::put_utf8(c.text, utf8) - utf8));
      if (option == "--cp437" || (option.empty() && c.why.empty())) {
        EXPECT_EQ(display, c.text + "\r\n");
        EXPECT_EQ(split.err, "");
      } else if (option == "--utf8") {
        EXPECT_EQ(display, as_utf8 + "\r\n");
        EXPECT_EQ(split.err, "");
      } else {
        EXPECT_EQ(display, kMark + as_utf8 + "\r\n");
        EXPECT_EQ(split.err,
                  "pagesnip: m.dis: written in UTF-8 with the mark EF BB BF: as code "
                  "page 437 bytes it would be read back as " +
                      c.why + "; --cp437 writes the bytes as they stand\n");
      }
      EXPECT_EQ(read_file(dir / "m.cmd"), "7 0 \r\n1 /FGC=7\r\n");
      fs::remove(dir / "m.mnu");
      const RunResult join =
          run(dir.path(), kPageweld, {option == "--cp437" ? "--cp437" : "--", "m"});
      EXPECT_EQ(join.out, kWeldBanner + kDone);
      EXPECT_EQ(read_file(dir / "m.mnu"), menu);
    }
  }
}

}  // namespace
}  // namespace menu_test
