// The entry line writer: the canonical line of a record, token by token.
#include "formats/entry_line_writer.h"

#include <functional>
#include <type_traits>

#include "formats/option_table.h"
#include "gtest/gtest.h"
#include "tests/option_rows.h"
#include "tests/record_fields.h"
#include "tests/temp_files.h"

namespace menu {
namespace {

std::string line_of(const RecordBytes& record) {
  menu_test::TempDir dir;
  TextWriter writer(std::fopen((dir / "cmd").string().c_str(), "wb"));
  write_entry_line(writer, record.data());
  writer.close();
  return menu_test::read_file(dir / "cmd");
}
std::string line_of(const MenuRecord& record) {
  RecordBytes bytes;
  encode(record, bytes.data());
  return line_of(bytes);
}

struct WriterCase {
  std::function<void(MenuRecord&)> set;
  std::string line;  // without its CR LF
};

void hot(MenuRecord& r, unsigned char c) {
  const char ch = static_cast<char>(c);
  r.HOT.assign({&ch, 1});
}

TEST(EntryLineWriter, WritesEveryFieldAwayFromItsDefaultInTableOrder) {
  const WriterCase cases[] = {
      {[](MenuRecord&) {}, "0 /FGC=7"},
      {[](MenuRecord& r) { r.function = 5, hot(r, 'A'), r.MIS.assign("LOGOFF"); },
       "5 /FGC=7 /HOT=A /MIS=LOGOFF"},
      {[](MenuRecord& r) { r.FGC = 0; }, "0 /FGC=0"},
      {[](MenuRecord& r) { r.FGC = 16; }, "0 /FGC=0"},
      {[](MenuRecord& r) { r.FGC = 31, r.BGC = 17; }, "0 /FGC=15 /BGC=1"},
      {[](MenuRecord& r) { r.BGC = 16; }, "0 /FGC=7"},  // '/BGC=0' would not survive a second split
      {[](MenuRecord& r) { r.N[0] = 0; }, "0 /N1=0 /FGC=7"},
      {[](MenuRecord& r) { r.ET[2] = 1020, r.ST[0] = 480; }, "0 /ST1=480 /ET3=1020 /FGC=7"},
      {[](MenuRecord& r) { r.SPE = -1, r.SEC = 65535; }, "0 /SEC=65535 /SPE=-1 /FGC=7"},
      {[](MenuRecord& r) { r.MNC = -2147483647 - 1; }, "0 /MNC=$80000000 /FGC=7"},
      // Numbers around each power of ten, zeros inside and at the end.
      {[](MenuRecord& r) { r.SEC = 999, r.MSC = 1000, r.TLF = 1001, r.TUS = 10010; },
       "0 /SEC=999 /MSC=1000 /TLF=1001 /TUS=10010 /FGC=7"},
      {[](MenuRecord& r) {
         r.SPE = 2147483647, r.MSP = 1000000, r.CRE = -1000, r.COS = 100200300, r.MNC = -999999;
       },
       "0 /SPE=2147483647 /MSP=1000000 /CRE=-1000 /COS=100200300 /MNC=-999999 /FGC=7"},
      {[](MenuRecord& r) {
         r.ST[0] = 9, r.ST[1] = 10, r.ST[2] = 99, r.ET[0] = 100, r.ET[1] = 65535;
       },
       "0 /ST1=9 /ST2=10 /ST3=99 /ET1=100 /ET2=65535 /FGC=7"},
      // Every option at once, in the table's order.
      {[](MenuRecord& r) {
         r.function = 255, r.SEC = 1, r.MSC = 2, r.NF = {3, 0, 0, 4}, r.FL = {0, 5, 0, 0};
         r.TLF = 6, r.TUS = 7, r.AGE = 8, r.TER = 9, r.SPE = 10, r.MSP = 11, r.CRE = 12;
         r.COS = 13, r.MNC = 14, r.N[31] = 15, r.G[0] = 16, r.ST[6] = 17, r.ET[0] = 18;
         r.FGC = 19, r.BGC = 20, hot(r, '!'), r.MIS.assign("a b  c");
       },
       "255 /SEC=1 /MSC=2 /NF1=3 /NF4=4 /FL2=5 /TLF=6 /TUS=7 /AGE=8 /TER=9 /SPE=10 /MSP=11"
       " /CRE=12 /COS=13 /MNC=14 /N32=15 /G1=16 /ST7=17 /ET1=18 /FGC=3 /BGC=4 /HOT=! /MIS=a b  c"},
      // HOT and MIS only with a function; no HOT token for an empty HOT.
      {[](MenuRecord& r) { hot(r, 'A'), r.MIS.assign("x"); }, "0 /FGC=7"},
      {[](MenuRecord& r) { r.function = 1; }, "1 /FGC=7"},
      {[](MenuRecord& r) { r.function = 1, r.MIS.assign("x"); }, "1 /FGC=7 /MIS=x"},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line '" << c.line << "'");
    MenuRecord record;
    c.set(record);
    EXPECT_EQ(line_of(record), c.line + "\r\n");
  }
}

// Every element of every row, set alone, comes out as that row's token in its place, and all
// of them at once in the table's order; at the row's left-out value nothing is written.
TEST(EntryLineWriter, FollowsTheOptionTable) {
  const auto token = [](const OptionRow& row, std::size_t i, std::int32_t value) {
    std::string t = " /" + std::string(row.name);
    if (row.kind != OptionKind::kScalar) {
      t += std::to_string(i + 1);
    }
    return t + "=" + std::to_string(value);
  };
  // The tokens of the rows written always (FGC) at their reset values, each in its place,
  // with element i of row `set` written as `value` in its place.
  const auto expected_line = [&](std::size_t set, std::size_t i, std::int32_t value) {
    std::string line = "1";
    for (std::size_t r = 0; r < std::size(kOptions); ++r) {
      const OptionRow& row = kOptions[r];
      if (r == set) {
        line += token(row, i, value);
      } else if (row.is_number() && !row.has_left_out) {
        line += token(
            row, 0,
            test_rows::load_element(kResetRecord.data(), row, 0) & (row.low_nibble ? 15 : -1));
      }
    }
    return line + "\r\n";
  };
  const std::size_t kNone = std::size(kOptions);
  RecordBytes all = kResetRecord;
  all[offset::function] = 1;
  std::string all_tokens = "1";
  for (std::size_t r = 0; r < std::size(kOptions); ++r) {
    const OptionRow& row = kOptions[r];
    if (!row.is_number()) {
      continue;
    }
    for (std::size_t i = 0; i < row.count; ++i) {
      SCOPED_TRACE(token(row, i, 5));
      RecordBytes one = kResetRecord;
      one[offset::function] = 1;
      store_element(one, row, i, 5);
      store_element(all, row, i, 5);
      all_tokens += token(row, i, 5);
      EXPECT_EQ(line_of(one), expected_line(r, i, 5));
      // At the value the table leaves out the row writes nothing; the colours count only
      // their low four bits.
      RecordBytes quiet = kResetRecord;
      quiet[offset::function] = 1;
      if (row.has_left_out) {
        store_element(quiet, row, i, row.left_out);
        EXPECT_EQ(line_of(quiet), expected_line(kNone, 0, 0));
      }
      if (row.low_nibble) {
        store_element(quiet, row, i, 16);
        EXPECT_EQ(line_of(quiet),
                  row.has_left_out ? expected_line(kNone, 0, 0) : expected_line(r, i, 0));
      }
    }
  }
  ASSERT_EQ(kOptions[std::size(kOptions) - 2].kind, OptionKind::kHot);
  ASSERT_EQ(kOptions[std::size(kOptions) - 1].kind, OptionKind::kMis);
  store_text(all.data() + kOptions[std::size(kOptions) - 2].offset, kHotCapacity, "A");
  store_text(all.data() + kOptions[std::size(kOptions) - 1].offset, kTextCapacity, "x y");
  EXPECT_EQ(line_of(all), all_tokens + " /HOT=A /MIS=x y\r\n");
}

TEST(EntryLineWriter, WritesHotKeysInAFormTheJoinerReadsBack) {
  const std::pair<unsigned char, std::string_view> cases[] = {
      {0, " /HOT=#0"},     {1, " /HOT=#1"},  {27, " /HOT=#27"},   {31, " /HOT=#31"},
      {' ', " /HOT= "},    {'!', " /HOT=!"}, {'#', " /HOT=#35"},  {'1', " /HOT=1"},
      {'A', " /HOT=A"},    {'Z', " /HOT=Z"}, {'a', " /HOT=#97"},  {'z', " /HOT=#122"},
      {'{', " /HOT={"},    {'~', " /HOT=~"}, {127, " /HOT=#127"}, {128, " /HOT=#128"},
      {255, " /HOT=#255"}, {'/', " /HOT=/"}, {'=', " /HOT=="},    {'$', " /HOT=$"},
  };
  for (const auto& [c, token] : cases) {
    SCOPED_TRACE(testing::Message() << "code " << int{c});
    MenuRecord record;
    record.function = 5;
    hot(record, c);
    EXPECT_EQ(line_of(record), "5 /FGC=7" + std::string(token) + "\r\n");
  }
}

TEST(EntryLineWriter, NeverReadsPastTheRecordForOverlongLengths) {
  RecordBytes bytes;
  encode(MenuRecord{}, bytes.data());
  bytes[0] = 1;
  bytes[276] = 255;  // MIS length byte beyond its 135 characters
  std::fill(bytes.begin() + 277, bytes.begin() + 412, 'm');
  EXPECT_EQ(line_of(decode(bytes.data())), "1 /FGC=7 /MIS=" + std::string(135, 'm') + "\r\n");
}

// Every field at its widest: the longest line there is, written whole in place and where it
// crosses the end of the write buffer.
TEST(EntryLineWriter, WritesTheWidestLineWholeAcrossBufferEnds) {
  MenuRecord widest;
  widest.function = 255;
  widest.SEC = widest.MSC = widest.TLF = widest.TUS = 65535;
  widest.NF.fill(200), widest.FL.fill(200), widest.N.fill(200), widest.G.fill(200);
  widest.AGE = widest.TER = 200;
  widest.SPE = widest.MSP = widest.CRE = widest.COS = widest.MNC = -2147483647;
  widest.ST.fill(65535), widest.ET.fill(65535);
  widest.FGC = widest.BGC = 15;
  hot(widest, 255);
  widest.MIS.assign(std::string(135, 'm'));
  const std::string line = line_of(widest);
  EXPECT_EQ(line.size(), 1101u + 2);
  EXPECT_LE(line.size() - 2 + 8, longest_line(kOptionTable));

  menu_test::TempDir dir;
  TextWriter writer(std::fopen((dir / "cmd").string().c_str(), "wb"));
  RecordBytes bytes;
  encode(widest, bytes.data());
  std::string expected;
  while (expected.size() < 3 * kBufferSize) {
    write_entry_line(writer, bytes.data());
    expected += line;
  }
  writer.close();
  EXPECT_EQ(menu_test::read_file(dir / "cmd"), expected);
}

}  // namespace
}  // namespace menu
