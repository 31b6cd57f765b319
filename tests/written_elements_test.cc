// The written elements of a record, found eight bytes at a time, against the element-by-element
// reading, for the splitter's table and for tables whose order is not the record's.
#include "formats/written_elements.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "gtest/gtest.h"
#include "tests/option_rows.h"
#include "tests/record_fields.h"

namespace menu {
namespace {

using test_rows::kBackward;
using test_rows::kLongRun;
using test_rows::kWithReserved;

struct Table {
  const char* name;
  std::span<const OptionRow> rows;
  const WrittenPlan& plan;
};
constexpr WrittenPlan kPlan = make_written_plan(kOptions);
constexpr WrittenPlan kBackwardPlan = make_written_plan(kBackward);
constexpr WrittenPlan kWithReservedPlan = make_written_plan(kWithReserved);
constexpr WrittenPlan kLongRunPlan = make_written_plan(kLongRun);
const Table kTables[] = {{"splitter's", kOptions, kPlan},
                         {"backward", kBackward, kBackwardPlan},
                         {"with reserved", kWithReserved, kWithReservedPlan},
                         {"long run", kLongRun, kLongRunPlan}};

RecordBytes bytes_of(const MenuRecord& record) {
  RecordBytes bytes;
  encode(record, bytes.data());
  return bytes;
}

// The element numbers, and where each lies in the record's bytes.
struct Element {
  std::size_t number;
  const OptionRow* row;
  std::size_t index;
};
std::vector<Element> number_elements(std::span<const OptionRow> rows) {
  std::vector<Element> elements;
  std::size_t e = 0;
  for (const OptionRow& row : rows) {
    for (std::size_t i = 0; i < row.count; ++i, ++e) {
      if (row.is_number()) {
        elements.push_back({e, &row, i});
      }
    }
  }
  return elements;
}

TEST(WrittenElements, OfAResetRecordAreTheOnesWrittenAlways) {
  for (const Table& t : kTables) {
    SCOPED_TRACE(t.name);
    const RecordBytes reset = bytes_of(MenuRecord{});
    ElementSet expected;
    for (const Element& e : number_elements(t.rows)) {
      if (!e.row->has_left_out) {
        expected.add(e.number);
      }
    }
    EXPECT_EQ(written_elements(t.plan, reset.data()), expected);
    EXPECT_EQ(written_elements_reference(t.rows, reset.data()), expected);
  }
}

// Every element away from its left-out value alone, by each of its bytes and at the extremes;
// a colour only by its low four bits.
TEST(WrittenElements, AreEachElementAwayFromItsLeftOutValue) {
  const std::int32_t values[] = {1, 15, 16, 255, 256, 65535, -1, -2147483647 - 1};
  for (const Table& t : kTables) {
    for (const Element& e : number_elements(t.rows)) {
      for (const std::int32_t v : values) {
        SCOPED_TRACE(testing::Message()
                     << t.name << " table, " << e.row->name << e.index + 1 << " = " << v);
        RecordBytes bytes = kResetRecord;
        const std::int32_t stored = store_element(bytes, *e.row, e.index, v);
        ElementSet expected = written_elements_reference(t.rows, kResetRecord.data());
        const std::int32_t written = e.row->low_nibble ? stored & 15 : stored;
        RecordBytes quiet = kResetRecord;
        if (written != store_element(quiet, *e.row, e.index, e.row->left_out)) {
          expected.add(e.number);
        }
        EXPECT_EQ(written_elements_reference(t.rows, bytes.data()), expected);
        EXPECT_EQ(written_elements(t.plan, bytes.data()), expected);
      }
    }
  }
}

// Records of random bytes, and records whose every number element is at its left-out value or
// one away from it at random: most lanes quiet, or most lanes away.
TEST(WrittenElements, AgreeWithTheElementByElementReadingOnRandomRecords) {
  std::mt19937 random(20);
  for (const Table& t : kTables) {
    SCOPED_TRACE(t.name);
    const std::vector<Element> elements = number_elements(t.rows);
    for (int round = 0; round < 3000; ++round) {
      RecordBytes bytes;
      if (round % 3 == 0) {
        std::generate(bytes.begin(), bytes.end(),
                      [&] { return static_cast<std::uint8_t>(random()); });
      } else {
        bytes = kResetRecord;
        for (const Element& e : elements) {
          if (static_cast<int>(random() % 8) < round % 3 * 3 - 2) {
            store_element(bytes, *e.row, e.index, e.row->left_out + 1);
          }
        }
      }
      ASSERT_EQ(written_elements(t.plan, bytes.data()),
                written_elements_reference(t.rows, bytes.data()))
          << "round " << round;
    }
  }
}

}  // namespace
}  // namespace menu
