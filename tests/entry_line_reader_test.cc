// The entry line reader: every kind of token, line in, record fields and warnings out.
#include "joiner/entry_line_reader.h"

#include <functional>

#include "formats/number.h"
#include "gtest/gtest.h"
#include "joiner/value_reader.h"
#include "tests/record_fields.h"

namespace menu {
namespace {

std::string not_a_number(std::string_view value) {
  return "WARNING : " + std::string(value) + " is not a number. Value 0 used.\n";
}
std::string not_supported(std::string_view name) {
  return "WARNING : " + std::string(name) + " is not supported. Ignoring command.\n";
}

struct ReaderCase {
  std::string line;                         // function number and options
  std::function<void(MenuRecord&)> expect;  // applied to a reset record with that function
  std::string warnings = {};
};

RecordBytes encoded(const MenuRecord& record) {
  RecordBytes bytes;
  encode(record, bytes.data());
  return bytes;
}

// Reads an entry line as the joiner does: the function number into a reset record, then the
// rest of the line. The warnings are kept in `kept`.
RecordBytes read_line_bytes(std::string_view line, KeptLines& kept) {
  const std::size_t end = std::min(line.find(' '), line.size());
  RecordBytes record = kResetRecord;
  record[offset::function] = static_cast<std::uint8_t>(parse_number(line.substr(0, end)).value());
  read_entry_line(line.substr(end), record, kept);
  return record;
}
MenuRecord read_line(std::string_view line, KeptLines& kept) {
  return decode(read_line_bytes(line, kept).data());
}
MenuRecord read_line(std::string_view line) {
  KeptLines kept;
  return read_line(line, kept);
}

void hot(MenuRecord& r, char c) { r.HOT.assign({&c, 1}); }

// Each line gives exactly the expected record's bytes (so nothing else changed, and the bytes
// past a text's length are 0) and warnings.
template <std::size_t n>
void check(const ReaderCase (&cases)[n]) {
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line '" << c.line << "'");
    MenuRecord expected;
    expected.function = read_line(c.line.substr(0, c.line.find(' '))).function;
    c.expect(expected);
    KeptLines kept;
    const RecordBytes record = read_line_bytes(c.line, kept);
    EXPECT_EQ(kept.of(Stream::kOut), c.warnings);
    EXPECT_EQ(decode(record.data()), expected);
    EXPECT_EQ(record, encoded(expected));
  }
}

TEST(EntryLineReader, ReadsEveryOptionIntoItsField) {
  const ReaderCase cases[] = {
      {"0 /SEC=10 /N5=3 /G32=1 /ST1=480 /ET1=1020",
       [](MenuRecord& r) { r.SEC = 10, r.N[4] = 3, r.G[31] = 1, r.ST[0] = 480, r.ET[0] = 1020; }},
      {"1 /MSC=2 /NF1=1 /NF4=4 /FL1=5 /FL4=8 /TLF=30 /TUS=31 /AGE=18 /TER=2",
       [](MenuRecord& r) {
         r.MSC = 2, r.NF[0] = 1, r.NF[3] = 4, r.FL[0] = 5, r.FL[3] = 8, r.TLF = 30, r.TUS = 31;
         r.AGE = 18, r.TER = 2;
       }},
      {"1 /SPE=9600 /MSP=-1 /CRE=$7FFFFFFF /COS=$80000000 /MNC=+12",
       [](MenuRecord& r) {
         r.SPE = 9600, r.MSP = -1, r.CRE = 2147483647, r.COS = -2147483647 - 1, r.MNC = 12;
       }},
      {"1 /N1=0 /N32=7 /G1=0 /ST7=1 /ET2=1439 /ET7=0 /ST3=600 /FGC=14 /BGC=1",
       [](MenuRecord& r) {
         r.N[0] = 0, r.N[31] = 7, r.G[0] = 0, r.ST[6] = 1, r.ST[2] = 600, r.ET[6] = 0;
         r.FGC = 14, r.BGC = 1;
       }},
      // Low 8, 16 or 32 bits into the field.
      {"1 /AGE=300 /SEC=-1 /TER=-1 /MNC=$FFFFFFFF /N2=256",
       [](MenuRecord& r) { r.AGE = 44, r.SEC = 65535, r.TER = 255, r.MNC = -1, r.N[1] = 0; }},
      {"1 /FGC=0", [](MenuRecord& r) { r.FGC = 0; }},
      // Names: three characters count, case does not, the token's first character is not read.
      {"0 /SECURITY=5", [](MenuRecord& r) { r.SEC = 5; }},
      {"0 /sec=5", [](MenuRecord& r) { r.SEC = 5; }},
      {"0 /age=9", [](MenuRecord& r) { r.AGE = 9; }},
      {"0 XSEC=5", [](MenuRecord& r) { r.SEC = 5; }},
      {"0 /N100=5", [](MenuRecord& r) { r.N[9] = 5; }},
      {"0 /N$1F=5", [](MenuRecord& r) { r.N[0] = 5; }},  // the name is "N$1"
      {"0 /ST10=5", [](MenuRecord& r) { r.ST[0] = 5; }},
      {"0 /NF12=1", [](MenuRecord& r) { r.NF[0] = 1; }},
      {"0 /SEC=5      ", [](MenuRecord& r) { r.SEC = 5; }},
      {"0    /SEC=5   /AGE=1  ", [](MenuRecord& r) { r.SEC = 5, r.AGE = 1; }},
      {"0", [](MenuRecord&) {}},
      {"0 ", [](MenuRecord&) {}},
      // Hot keys and MIS, stored only with a function.
      {"5 /hot=x /mis=Hello world",
       [](MenuRecord& r) { hot(r, 'X'), r.MIS.assign("Hello world"); }},
      {"5 /HOT=#27 /MIS=x", [](MenuRecord& r) { hot(r, 27), r.MIS.assign("x"); }},
      {"5 /HOT=#$FF", [](MenuRecord& r) { hot(r, '\xFF'); }},
      {"5 /HOT=#35", [](MenuRecord& r) { hot(r, '#'); }},
      {"5 /HOT=#0", [](MenuRecord& r) { hot(r, '\0'); }},
      {"5 /HOT=  /SEC=1", [](MenuRecord& r) { hot(r, ' '), r.SEC = 1; }},
      {"5 /HOT= /SEC=1", [](MenuRecord& r) { hot(r, ' '), r.SEC = 1; }},  // the blank is the key
      {"5 /HOT=1 /SEC=2", [](MenuRecord& r) { hot(r, '1'), r.SEC = 2; }},
      {"5 /HOT=", [](MenuRecord&) {}},
      {"5 /HOT=ab", [](MenuRecord& r) { hot(r, 'A'); }},
      // A second HOT replaces the first: an empty one leaves the field all zeros.
      {"5 /HOT=A /HOT=", [](MenuRecord&) {}},
      {"5 /HOT=A /HOT=#0", [](MenuRecord& r) { hot(r, '\0'); }},
      {"5 /HOT=#0 /HOT=b", [](MenuRecord& r) { hot(r, 'B'); }},
      // Only a to z are upper-cased: the characters just outside them, and bytes past ASCII,
      // are stored as they stand.
      {"5 /HOT=a", [](MenuRecord& r) { hot(r, 'A'); }},
      {"5 /HOT=z", [](MenuRecord& r) { hot(r, 'Z'); }},
      {"5 /HOT=`", [](MenuRecord& r) { hot(r, '`'); }},
      {"5 /HOT={", [](MenuRecord& r) { hot(r, '{'); }},
      {"5 /HOT=Z", [](MenuRecord& r) { hot(r, 'Z'); }},
      {"5 /HOT=\x81", [](MenuRecord& r) { hot(r, '\x81'); }},
      {"5 /MISC=abc", [](MenuRecord& r) { r.MIS.assign("=abc"); }},
      {"5 /HOTKEY=x", [](MenuRecord& r) { hot(r, 'E'); }},
      // The name ends at the first "=" of the whole text; HOT's five-character prefix then
      // takes the blank, and the next token starts after the character it reads.
      {"5 /HOT X /SEC=1", [](MenuRecord& r) { hot(r, 'X'), r.SEC = 1; }},
      {"5 /MIS=  two  blanks /SEC=9 ",
       [](MenuRecord& r) { r.MIS.assign("  two  blanks /SEC=9 "); }},
      {"5 /MIS=" + std::string(200, 'm'),
       [](MenuRecord& r) { r.MIS.assign(std::string(135, 'm')); }},
      {"256 /MIS=x", [](MenuRecord&) {}},
      {"0 /HOT=x", [](MenuRecord&) {}},
  };
  check(cases);
}

TEST(EntryLineReader, WarnsAndGoesOnForTokensItCannotUse) {
  const ReaderCase cases[] = {
      {"0 /HOT=x /MIS=Hello world", [](MenuRecord&) {}, not_supported("")},
      {"0 /NF5=1", [](MenuRecord&) {}, not_supported("NF5")},
      {"0 /NF=1", [](MenuRecord&) {}, not_supported("NF")},
      {"0 /N33=1", [](MenuRecord&) {}, not_supported("N33")},
      {"0 /N0=1", [](MenuRecord&) {}, not_supported("N0")},
      {"0 /G-1=1", [](MenuRecord&) {}, not_supported("G-1")},
      {"0 /NA=5", [](MenuRecord&) {}, not_a_number("A") + not_supported("NA")},
      {"0 /N=5", [](MenuRecord&) {}, not_a_number("") + not_supported("N")},
      {"0 /ST8=5 /ET0=1 /FL5=1", [](MenuRecord&) {},
       not_supported("ST8") + not_supported("ET0") + not_supported("FL5")},
      {"0 /SE=1 /XYZ=1 /ABC=1", [](MenuRecord&) {},
       not_supported("SE") + not_supported("XYZ") + not_supported("ABC")},
      {"0 /SEC=abc", [](MenuRecord&) {}, not_a_number("abc")},
      {"0 /SPE=9600x", [](MenuRecord&) {}, not_a_number("9600x")},
      {"0 /SEC=-2147483648", [](MenuRecord&) {}, not_a_number("-2147483648")},
      {"0 /SEC= /AGE=3", [](MenuRecord& r) { r.AGE = 3; }, not_a_number("")},
      {"0 /SEC=1=2", [](MenuRecord&) {}, not_a_number("1=2")},
      {"0 SEC", [](MenuRecord&) {}, not_supported("")},
      {"0 =5", [](MenuRecord&) {}, not_supported("")},
      {"0 /=5", [](MenuRecord&) {}, not_supported("")},
      {"0 /SEC=1 junk /AGE=2", [](MenuRecord& r) { r.SEC = 1, r.AGE = 2; }, not_supported("UNK")},
      {"0 /SEC X /AGE=2", [](MenuRecord& r) { r.AGE = 2; },
       not_a_number("/SEC") + not_supported(" /A")},
      {"5 /HOT=#x /MIS=y", [](MenuRecord& r) { hot(r, '\0'), r.MIS.assign("y"); },
       not_a_number("x")},
      {"5 /HOT=# /MIS=y", [](MenuRecord& r) { hot(r, '\0'), r.MIS.assign("y"); }, not_a_number("")},
      {"3 /SEC=7 /AGE=x /TER=2", [](MenuRecord& r) { r.SEC = 7, r.TER = 2; }, not_a_number("x")},
  };
  check(cases);
}

// The same rules hold for values of every length, tokens on either side of 8 and 16
// characters, short lines and names in any case, with or without leading zeros in the index.
TEST(EntryLineReader, ReadsTokensOfEveryLengthAlike) {
  const ReaderCase cases[] = {
      {"0 /N1=5", [](MenuRecord& r) { r.N[0] = 5; }},
      {"0 /SEC=5", [](MenuRecord& r) { r.SEC = 5; }},
      {"0 /SEC=1234567", [](MenuRecord& r) { r.SEC = static_cast<std::uint16_t>(1234567); }},
      {"0 /SPE=12345678 /AGE=1", [](MenuRecord& r) { r.SPE = 12345678, r.AGE = 1; }},
      {"0 /SPE=123456789", [](MenuRecord& r) { r.SPE = 123456789; }},
      {"0 /SPE=2147483647 /MSP=0000000012", [](MenuRecord& r) { r.SPE = 2147483647, r.MSP = 12; }},
      {"0 /SPE=02147483647", [](MenuRecord& r) { r.SPE = 2147483647; }},  // 16 characters
      {"0 /SPE=002147483647 /AGE=1", [](MenuRecord& r) { r.SPE = 2147483647, r.AGE = 1; }},
      {"0 /SEC=0000007 /n07=3 /G01=2 /g9=4 /N32=1",
       [](MenuRecord& r) { r.SEC = 7, r.N[6] = 3, r.G[0] = 2, r.G[8] = 4, r.N[31] = 1; }},
      {"0 /fgc=2 /St2=9 /eT7=8 /nF4=1 /bgc=3",
       [](MenuRecord& r) { r.FGC = 2, r.ST[1] = 9, r.ET[6] = 8, r.NF[3] = 1, r.BGC = 3; }},
      {"0 /MSP=1 /MSC=2 /MNC=3", [](MenuRecord& r) { r.MSP = 1, r.MSC = 2, r.MNC = 3; }},
      {"0 /SECURITY=12 /AGE=1", [](MenuRecord& r) { r.SEC = 12, r.AGE = 1; }},
      {"0 /SE1234567=1", [](MenuRecord&) {}, not_supported("SE1")},
      // The name "N1 " runs past the token to the "=" of the next, which has no name itself.
      {"0 /N1 x=5", [](MenuRecord& r) { r.N[0] = 0; }, not_a_number("/N1") + not_supported("")},
      {"0 /SEC=12x /AGE=1", [](MenuRecord& r) { r.AGE = 1; }, not_a_number("12x")},
      {"0 /SPE=12345678901", [](MenuRecord& r) { r.SPE = 0; }, not_a_number("12345678901")},
      {"0 /S\xE9"
       "C=1",
       [](MenuRecord&) {},
       not_supported("S\xE9"
                     "C")},
      {"5 /HOT=x", [](MenuRecord& r) { hot(r, 'X'); }},
      {"5 /MIS=m", [](MenuRecord& r) { r.MIS.assign("m"); }},
  };
  check(cases);
}

// Names and values are read eight bytes at a time where eight are left in the line: a name
// whose "=" stands at every place up to and past the eighth byte of its token, and values of
// every length up to and past seven digits, each at the end of the line, before a blank and
// before a character that makes it no number.
TEST(EntryLineReader, ReadsNamesAndValuesAcrossEightByteWords) {
  const std::string letters = "SECURITYWORD";
  for (std::size_t length = 1; length <= letters.size(); ++length) {
    for (const std::string after : {"", " /AGE=2", "   "}) {
      const std::string name = letters.substr(0, length);
      const std::string line = "0 /" + name + "=7" + after;
      SCOPED_TRACE(testing::Message() << "line '" << line << "'");
      KeptLines kept;
      const MenuRecord record = read_line(line, kept);
      MenuRecord expected;
      expected.AGE = after == " /AGE=2" ? 2 : 0;
      expected.SEC = length >= 3 ? 7 : 0;
      EXPECT_EQ(kept.of(Stream::kOut), length >= 3 ? "" : not_supported(name));
      EXPECT_EQ(record, expected);
    }
  }
  const std::string digits = "1234567890";
  for (std::size_t length = 1; length <= digits.size(); ++length) {
    for (const std::string after : {"", " /AGE=2", "x /AGE=2", "  "}) {
      const std::string value = digits.substr(0, length);
      const std::string line = "0 /SPE=" + value + after;
      SCOPED_TRACE(testing::Message() << "line '" << line << "'");
      KeptLines kept;
      const MenuRecord record = read_line(line, kept);
      MenuRecord expected;
      const bool number = after.empty() || after[0] == ' ';
      expected.SPE = number ? std::stoi(value) : 0;
      expected.AGE = after.ends_with("/AGE=2") ? 2 : 0;
      EXPECT_EQ(kept.of(Stream::kOut), number ? "" : not_a_number(value + "x"));
      EXPECT_EQ(record, expected);
    }
  }
}

TEST(ValueReader, TakesTheValueTextOfTheFrontToken) {
  const std::pair<std::string_view, std::int32_t> cases[] = {
      {"12", 12}, {"12 34", 12}, {"/SEC=12 /AGE=3", 12}, {"a=b=7", 0}, {"x=$10 y", 16},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(testing::Message() << "text '" << text << "'");
    KeptLines kept;
    EXPECT_EQ(read_value(value_text(text), kept).value_or(0), value);
    EXPECT_EQ(kept.lines.size(), value == 0 ? 1u : 0u);
  }
}

// The reporter is handed each warning in the order of the tokens: a line on standard output
// and then its companion on standard error, at the token's column counted from where the
// option text starts; a warning with no line on standard output comes alone.
TEST(EntryLineReader, HandsEachWarningToTheReporterInTokenOrder) {
  KeptLines kept;
  kept.line = {"m.cmd", 4, 3};
  RecordBytes record = kResetRecord;
  record[offset::function] = 1;
  read_entry_line(" /SEC=x /ZZZ=1 /AGE=300 /N+x=2 /HOT=ab", record, kept);
  const KeptLines::Line expected[] = {
      {Stream::kOut, "WARNING : x is not a number. Value 0 used."},
      {Stream::kErr, "m.cmd:4:4: warning: '/SEC=x': the value 'x' is not a number; SEC stored 0"},
      {Stream::kOut, "WARNING : ZZZ is not supported. Ignoring command."},
      {Stream::kErr, "m.cmd:4:11: warning: '/ZZZ=1': there is no option ZZZ; the token is skipped"},
      {Stream::kErr, "m.cmd:4:18: warning: '/AGE=300': 300 does not fit AGE (0..255); stored 44"},
      {Stream::kOut, "WARNING : +X is not a number. Value 0 used."},
      {Stream::kErr, "m.cmd:4:27: warning: '/N+x=2': the index '+X' of N is not a number"},
      {Stream::kOut, "WARNING : N+X is not supported. Ignoring command."},
      {Stream::kErr,
       "m.cmd:4:27: warning: '/N+x=2': N takes an index from 1 to 32, not +X; the token is "
       "skipped"},
      {Stream::kErr,
       "m.cmd:4:34: warning: '/HOT=ab': HOT takes one character; stored 'A', the rest, 'b', is "
       "dropped"},
  };
  ASSERT_EQ(kept.lines.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(kept.lines[i].stream, expected[i].stream) << i;
    EXPECT_EQ(kept.lines[i].text, expected[i].text) << i;
  }
  EXPECT_EQ(kept.warnings, 6u);
  EXPECT_EQ(kept.of(Stream::kOut),
            "WARNING : x is not a number. Value 0 used.\n"
            "WARNING : ZZZ is not supported. Ignoring command.\n"
            "WARNING : +X is not a number. Value 0 used.\n"
            "WARNING : N+X is not supported. Ignoring command.\n");
  // The reader keeps nothing: the same line read again gives the same lines after them.
  const std::size_t first = kept.lines.size();
  RecordBytes again = kResetRecord;
  again[offset::function] = 1;
  read_entry_line(" /SEC=x /ZZZ=1 /AGE=300 /N+x=2 /HOT=ab", again, kept);
  ASSERT_EQ(kept.lines.size(), 2 * first);
  for (std::size_t i = 0; i < first; ++i) {
    EXPECT_EQ(kept.lines[first + i].text, kept.lines[i].text) << i;
  }
  EXPECT_EQ(again, record);
}

// The one pass over the usual tokens gives what the rules give, record bytes and reported
// lines, for tokens at each bound of that pass and just past it, each at the end of the line
// and before a blank and more bytes, in an entry with a function and without one.
TEST(EntryLineReader, ReadsUsualTokensInOnePassAsTheRulesDo) {
  const std::string tokens[] = {"/SEC=65535",
                                "/SEC=65536",
                                "/AGE=255",
                                "/AGE=256",
                                "/FGC=15",
                                "/FGC=16",
                                "/BGC=0",
                                "/SPE=999999999",
                                "/SPE=2147483647",
                                "/SPE=-1",
                                "/CRE=$1C200",
                                "/N1=5",
                                "/N9=5",
                                "/N10=5",
                                "/N32=7",
                                "/N33=7",
                                "/N0=7",
                                "/N05=7",
                                "/Nx=7",
                                "/G5=",
                                "/G5=1x",
                                "/g5=01",
                                "/NF1=3",
                                "/NF4=3",
                                "/NF5=3",
                                "/NF0=3",
                                "/NF=3",
                                "/ST7=1",
                                "/ST8=1",
                                "/ET1=1439",
                                "/SE=1",
                                "/SECO=1",
                                "/S=1",
                                "/=1",
                                "//SEC=1",
                                "SEC=1",
                                "/SEC",
                                "/SEC==1",
                                "/ZZZ=1",
                                "/HOT=a",
                                "/HOT=ab",
                                "/HOT=#",
                                "/HOT=#65",
                                "/HOT=",
                                "/HOT= ",
                                "/hot=a",
                                "/HOTX=a",
                                "/MIS=",
                                "/MIS=a b",
                                "/mis=x",
                                "/MISS=x",
                                "/MIS=" + std::string(135, 'm'),
                                "/MIS=" + std::string(136, 'm'),
                                "/\x01"
                                "EC=1",
                                "/S\xC9"
                                "C=1"};
  const std::string_view afters[] = {"", " /AGE=7 tail", "  /N5=12345678 /G1=1"};
  for (const std::uint8_t function : {std::uint8_t{0}, std::uint8_t{1}}) {
    for (const std::string& token : tokens) {
      for (const std::string_view after : afters) {
        const std::string line = " " + token + std::string(after);
        SCOPED_TRACE(testing::Message() << "line '" << line << "'");
        KeptLines kept, by_rules;
        RecordBytes record = kResetRecord, expected = kResetRecord;
        record[offset::function] = expected[offset::function] = function;
        read_entry_line(line, record, kept);
        read_entry_line_by_rules_with(kOptionTable, line, expected, by_rules);
        EXPECT_EQ(record, expected);
        ASSERT_EQ(kept.lines.size(), by_rules.lines.size());
        for (std::size_t i = 0; i < kept.lines.size(); ++i) {
          EXPECT_EQ(kept.lines[i].stream, by_rules.lines[i].stream) << i;
          EXPECT_EQ(kept.lines[i].text, by_rules.lines[i].text) << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace menu
