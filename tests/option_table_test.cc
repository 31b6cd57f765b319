// The option table is the one place that names an option: a row added to it reaches the
// entry line reader, the entry line writer and the round trip between them, with no other
// change.
#include "formats/option_table.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <utility>

#include "formats/entry_line_writer.h"
#include "gtest/gtest.h"
#include "joiner/entry_line_reader.h"
#include "tests/option_rows.h"
#include "tests/record_fields.h"
#include "tests/temp_files.h"

namespace menu {
namespace {

// The joiner's and splitter's table with one more row in front, over the reserved bytes.
constexpr OptionTable kWithReserved = make_option_table(test_rows::kWithReserved);
static_assert(longest_line(kWithReserved) <= kLongestEntryLine);
constexpr EntryLinePlan kWithReservedPlan = make_entry_line_plan(kWithReserved);
constexpr OptionTable kBackwardTable = make_option_table(test_rows::kBackward);

constexpr std::size_t kReserved = test_rows::kWithReserved[0].count;
const std::string kLast = std::to_string(kReserved);      // the last element's index
const std::string kPast = std::to_string(kReserved + 1);  // one past it

std::string line_of(const MenuRecord& record) {
  menu_test::TempDir dir;
  TextWriter writer(std::fopen((dir / "cmd").string().c_str(), "wb"));
  RecordBytes bytes;
  encode(record, bytes.data());
  write_entry_line_with(kWithReservedPlan, writer, bytes.data());
  writer.close();
  return menu_test::read_file(dir / "cmd");
}

RecordBytes encoded(const MenuRecord& record) {
  RecordBytes bytes;
  encode(record, bytes.data());
  return bytes;
}

TEST(OptionTable, ARowAddedReachesTheReader) {
  RecordBytes record = kResetRecord;
  record[offset::function] = 5;
  KeptLines kept;
  read_entry_line_with(kWithReserved, " /R5=7 /r" + kLast + "=$FF /SEC=3 /R" + kPast + "=1 /HOT=x",
                       record, kept);
  EXPECT_EQ(kept.of(Stream::kOut),
            "WARNING : R" + kPast + " is not supported. Ignoring command.\n");
  MenuRecord expected;
  expected.function = 5;
  expected.reserved[4] = 7;
  expected.reserved.back() = 255;
  expected.SEC = 3;
  expected.HOT.assign("X");
  EXPECT_EQ(record, encoded(expected));
  // The joiner's own table does not know the name.
  RecordBytes plain = kResetRecord;
  KeptLines plain_kept;
  read_entry_line(" /R5=7", plain, plain_kept);
  EXPECT_EQ(plain_kept.of(Stream::kOut), "WARNING : R5 is not supported. Ignoring command.\n");
  EXPECT_EQ(plain, kResetRecord);
}

TEST(OptionTable, ARowAddedReachesTheWriterInItsPlace) {
  MenuRecord record;
  record.function = 1;
  record.reserved[0] = 9;
  record.reserved.back() = 200;
  record.SEC = 2;
  EXPECT_EQ(line_of(record), "1 /R1=9 /R" + kLast + "=200 /SEC=2 /FGC=7\r\n");
}

TEST(OptionTable, ARowAddedSurvivesTheRoundTrip) {
  MenuRecord record;
  record.function = 3;
  for (std::size_t i = 0; i < record.reserved.size(); ++i) {
    record.reserved[i] = static_cast<std::uint8_t>(i * 37 % 256);
  }
  record.N[31] = 0;
  record.ET[6] = 1;
  record.MIS.assign("a b");
  const std::string line = line_of(record);
  ASSERT_TRUE(line.ends_with("\r\n"));
  const std::string_view text(line.data(), line.size() - 2);
  RecordBytes back = kResetRecord;
  back[offset::function] = record.function;
  KeptLines kept;
  read_entry_line_with(kWithReserved, text.substr(text.find(' ')), back, kept);
  EXPECT_TRUE(kept.lines.empty());
  EXPECT_EQ(back, encoded(record)) << line;
}

// A row's bytes lie inside the record, clear of the function, the display text and every other
// row's: one byte too far or one byte shared is refused, and a row that ends on the record's
// last byte or starts just after another's last is taken.
TEST(OptionTable, RowsOverlapNothingAndStayInsideTheRecord) {
  const auto with = [](OptionRow row) {
    std::array<OptionRow, std::size(kOptions) + 1> rows{};
    std::copy(std::begin(kOptions), std::end(kOptions), rows.begin());
    rows.back() = row;
    return well_formed(rows);
  };
  const auto row = [](std::size_t offset, Width width, std::size_t count) {
    return OptionRow{.name = count == 1 ? "RES" : "R",
                     .kind = count == 1 ? OptionKind::kScalar : OptionKind::kNumberIndexed,
                     .width = width,
                     .offset = offset,
                     .count = count};
  };
  EXPECT_TRUE(well_formed(kOptions));
  EXPECT_TRUE(with(row(offset::reserved, Width::kLong, 1)));
  EXPECT_TRUE(with(row(kRecordSize - 4, Width::kLong, 1)));
  EXPECT_FALSE(with(row(kRecordSize - 3, Width::kLong, 1)));
  EXPECT_FALSE(with(row(offset::reserved - 1, Width::kWord, 1)));  // BGC's byte
  EXPECT_FALSE(with(row(offset::function, Width::kByte, 1)));
  EXPECT_FALSE(with(row(offset::text + kTextCapacity, Width::kByte, 1)));
  EXPECT_FALSE(with(row(offset::MNC + 3, Width::kByte, 1)));
  EXPECT_TRUE(with(row(offset::reserved, Width::kWord, 25)));
  EXPECT_FALSE(with(row(offset::reserved, Width::kWord, 26)));
  OptionRow text{.name = "RES", .kind = OptionKind::kHot, .offset = offset::reserved};
  text.capacity = kRecordSize - offset::reserved - 1;
  EXPECT_TRUE(with(text));
  ++text.capacity;
  EXPECT_FALSE(with(text));
}

// The name table against the name read character by character: every printable character
// in each of the three places, and every byte value in each place beside the letters of both
// cases, the blank that pads a short name and a digit; for the programs' table, one whose
// extra row comes first, and one in which "N" comes before "NF" and takes its names.
TEST(OptionTable, TheNameTableIsTheRowsReadInOrder) {
  const std::array<std::pair<std::span<const OptionRow>, const OptionTable*>, 3> tables{{
      {kOptions, &kOptionTable},
      {test_rows::kWithReserved, &kWithReserved},
      {test_rows::kBackward, &kBackwardTable},
  }};
  std::string others = " 0";
  for (char c = 'A'; c <= 'Z'; ++c) {
    others += c;
    others += static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& [rows, table] : tables) {
    std::size_t mismatches = 0;
    const auto check = [&, rows = rows, table = table](char a, char b, char c) {
      const char name[3] = {a, b, c};
      const std::uint8_t want = test_rows::row_by_letters(rows, name);
      if (table->row_of[name_index(a, b, c)] != want && ++mismatches <= 5) {
        ADD_FAILURE() << "name " << std::string(name, 3) << " wants row " << int{want};
      }
    };
    for (int a = ' '; a < 127; ++a) {
      for (int b = ' '; b < 127; ++b) {
        for (int c = ' '; c < 127; ++c) {
          check(static_cast<char>(a), static_cast<char>(b), static_cast<char>(c));
        }
      }
    }
    for (int byte = 0; byte < 256; ++byte) {
      const char x = static_cast<char>(byte);
      for (const char o : others) {
        for (const char p : others) {
          check(x, o, p);
          check(o, x, p);
          check(o, p, x);
        }
      }
    }
    EXPECT_EQ(mismatches, 0u);
  }
}

}  // namespace
}  // namespace menu
