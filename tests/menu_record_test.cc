// The menu record's defaults and its byte layout, pinned byte by byte.
#include "formats/menu_record.h"

#include <functional>
#include <utility>
#include <vector>

#include "formats/option_table.h"
#include "gtest/gtest.h"
#include "tests/record_fields.h"

namespace menu {
namespace {

// Returns the encoded bytes by value, so the tests can compare whole records with one equality
// check. The array has no initializer here, so those checks rely on encode() writing every byte.
RecordBytes encoded(const MenuRecord& record) {
  RecordBytes bytes;
  encode(record, bytes.data());
  return bytes;
}

// The reset record the joiner copies for each entry, made from the option table's rows, and
// MenuRecord's defaults encoded.
TEST(MenuRecord, ResetRecordHasOnlyTheDefaultBytesSet) {
  // Both names decay to const char* when the pairs are deduced, which gives the two elements the
  // one type that a braced list in a range-for needs.
  for (const auto& [name, bytes] : {std::pair{"kResetRecord", kResetRecord},
                                    std::pair{"MenuRecord{}", encoded(MenuRecord{})}}) {
    for (std::size_t i = 0; i < kRecordSize; ++i) {
      SCOPED_TRACE(testing::Message() << name << ", byte " << i);
      std::uint8_t expected = 0;
      // 64 single bytes: N[1] to N[32] at 39 to 70, then G[1] to G[32] at 71 to 102.
      if (i >= 39 && i <= 102) {
        expected = 255;  // N and G
      } else if (i >= 117 && i <= 130) {
        // 1439 is 0x059F, stored low byte first, so even distances from 117 hold 0x9F and odd ones
        // 0x05.
        expected = (i - 117) % 2 == 0 ? 0x9F : 0x05;  // ET: 1439 seven times
      } else if (i == 412) {
        expected = 7;  // FGC
      }
      EXPECT_EQ(bytes[i], expected);
    }
  }
}

// One field's expectation: `set` changes that field alone, and `bytes` is what must then stand
// from `offset` on. For a string that is the length byte, the characters and one zero after them.
struct FieldCase {
  const char* field;
  std::function<void(MenuRecord&)> set;
  std::size_t offset;
  std::vector<std::uint8_t> bytes;
};

TEST(MenuRecord, EveryFieldLiesAtItsOffset) {
  // Labels count elements from 1 but the arrays count from 0, so ET[7] is r.ET[6], at 117 + 6 * 2
  // = 129. Multi-byte values such as 0x1234 have differing bytes, so a swapped byte order shows
  // up.
  const FieldCase cases[] = {
      {"function", [](MenuRecord& r) { r.function = 0xA5; }, 0, {0xA5}},
      {"SEC", [](MenuRecord& r) { r.SEC = 0x1234; }, 1, {0x34, 0x12}},
      {"MSC", [](MenuRecord& r) { r.MSC = 0xBEEF; }, 3, {0xEF, 0xBE}},
      {"NF[1]", [](MenuRecord& r) { r.NF[0] = 1; }, 5, {1}},
      {"NF[4]", [](MenuRecord& r) { r.NF[3] = 4; }, 8, {4}},
      {"FL[1]", [](MenuRecord& r) { r.FL[0] = 5; }, 9, {5}},
      {"FL[4]", [](MenuRecord& r) { r.FL[3] = 8; }, 12, {8}},
      {"TLF", [](MenuRecord& r) { r.TLF = 0x0102; }, 13, {0x02, 0x01}},
      {"TUS", [](MenuRecord& r) { r.TUS = 0x0304; }, 15, {0x04, 0x03}},
      {"AGE", [](MenuRecord& r) { r.AGE = 44; }, 17, {44}},
      {"TER", [](MenuRecord& r) { r.TER = 3; }, 18, {3}},
      {"SPE", [](MenuRecord& r) { r.SPE = -2; }, 19, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"MSP", [](MenuRecord& r) { r.MSP = 0x01020304; }, 23, {4, 3, 2, 1}},
      {"CRE", [](MenuRecord& r) { r.CRE = 100; }, 27, {100, 0, 0, 0}},
      {"COS", [](MenuRecord& r) { r.COS = -2147483647 - 1; }, 31, {0, 0, 0, 0x80}},
      {"MNC", [](MenuRecord& r) { r.MNC = 0x7FFFFFFF; }, 35, {0xFF, 0xFF, 0xFF, 0x7F}},
      {"N[1]", [](MenuRecord& r) { r.N[0] = 0; }, 39, {0}},
      {"N[32]", [](MenuRecord& r) { r.N[31] = 1; }, 70, {1}},
      {"G[1]", [](MenuRecord& r) { r.G[0] = 2; }, 71, {2}},
      {"G[32]", [](MenuRecord& r) { r.G[31] = 3; }, 102, {3}},
      {"ST[1]", [](MenuRecord& r) { r.ST[0] = 480; }, 103, {0xE0, 0x01}},
      {"ST[7]", [](MenuRecord& r) { r.ST[6] = 1; }, 115, {1, 0}},
      {"ET[1]", [](MenuRecord& r) { r.ET[0] = 1020; }, 117, {0xFC, 0x03}},
      {"ET[7]", [](MenuRecord& r) { r.ET[6] = 0; }, 129, {0, 0}},
      {"text", [](MenuRecord& r) { r.text.assign("ab"); }, 131, {2, 'a', 'b', 0}},
      {"HOT", [](MenuRecord& r) { r.HOT.assign("X"); }, 267, {1, 'X', 0}},
      {"MIS", [](MenuRecord& r) { r.MIS.assign("MAIL"); }, 276, {4, 'M', 'A', 'I', 'L', 0}},
      {"FGC", [](MenuRecord& r) { r.FGC = 14; }, 412, {14}},
      {"BGC", [](MenuRecord& r) { r.BGC = 1; }, 413, {1}},
      {"reserved", [](MenuRecord& r) { r.reserved.back() = 9; }, kRecordSize - 1, {9}},
  };
  const RecordBytes reset = encoded(MenuRecord{});
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.field);
    MenuRecord record;
    c.set(record);
    const RecordBytes bytes = encoded(record);
    // Starting from the reset bytes means that a setter or encode() touching any byte outside the
    // field fails the comparison too.
    RecordBytes expected = reset;
    std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + static_cast<long>(c.offset));
    EXPECT_EQ(bytes, expected);
    // The way back is checked as well: decoding must give a record equal to the one that was set.
    EXPECT_EQ(decode(bytes.data()), record);
  }
}

TEST(MenuRecord, StringsKeepTheirFirstCharactersUpToCapacity) {
  MenuRecord record;
  record.text.assign(std::string(200, 't'));
  record.HOT.assign("123456789");
  EXPECT_EQ(record.text.view(), std::string(135, 't'));
  EXPECT_EQ(record.HOT.view(), "12345678");
  const RecordBytes bytes = encoded(record);
  // The length byte holds the shortened length, 135 rather than 200.
  EXPECT_EQ(bytes[131], 135);
  EXPECT_EQ(bytes[267], 8);
}

// Encoding copies each string field at its full width, so a shorter text stored over a longer
// one (by assign, clear, a line read in place, or a decode into a used record) must leave
// zeros behind it.
TEST(MenuRecord, BytesPastAShorterTextAreZero) {
  const std::vector<std::pair<const char*, std::function<void(MenuRecord&)>>> shorten = {
      {"assign",
       [](MenuRecord& r) {
         r.text.assign("ab");
         r.MIS.assign("ab");
         r.HOT.assign("a");
       }},
      {"clear",
       [](MenuRecord& r) {
         r.text.clear();
         r.MIS.clear();
         r.HOT.clear();
       }},
      {"fill_with",
       [](MenuRecord& r) {
         // The callback writes into the field's own characters and returns the new length, here 1.
         // HOT and MIS stay full in this case.
         r.text.fill_with([](char* chars, std::size_t) {
           chars[0] = 'a';
           return std::size_t{1};
         });
       }},
      {"decode", [](MenuRecord& r) { decode(encoded(MenuRecord{}).data(), r); }},
  };
  for (const auto& [how, shorter] : shorten) {
    SCOPED_TRACE(how);
    MenuRecord record;
    // Every string is filled to capacity first, so characters left behind would show as nonzero
    // bytes.
    record.text.assign(std::string(135, 't'));
    record.HOT.assign("12345678");
    record.MIS.assign(std::string(135, 'm'));
    shorter(record);
    const RecordBytes bytes = encoded(record);
    for (const auto& [offset, capacity] : {std::pair{131u, 135u}, {267u, 8u}, {276u, 135u}}) {
      // Starts just after the last character in use: text "ab" has length 2, so bytes 134 to 266
      // are checked. A full field has nothing to check, as HOT would start at 276, past its end at
      // 275.
      for (std::size_t i = offset + 1 + bytes[offset]; i <= offset + capacity; ++i) {
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
      }
    }
  }
}

TEST(MenuRecord, LengthByteAboveCapacityDecodesAsTheCapacity) {
  RecordBytes bytes = encoded(MenuRecord{});
  bytes[131] = 255;  // text
  bytes[267] = 200;  // HOT
  bytes[276] = 136;  // MIS, up to the end of its own 136 bytes only
  // Fills all 135 characters of MIS and stops before FGC at 412. A length of 136 taken as it
  // stands would draw FGC's byte into the view.
  for (std::size_t i = 277; i < 412; ++i) {
    bytes[i] = 'm';
  }
  const MenuRecord record = decode(bytes.data());
  EXPECT_EQ(record.text.size(), 135u);
  EXPECT_EQ(record.HOT.size(), 8u);
  EXPECT_EQ(record.MIS.view(), std::string(135, 'm'));
}

}  // namespace
}  // namespace menu
