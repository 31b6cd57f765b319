// The written elements of a record, found eight bytes at a time, against the element-by-element
// reading, for the splitter's table and for tables whose order is not the record's.
#include "splitter/written_elements.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "gtest/gtest.h"

namespace menu {
namespace {

// The splitter's rows backwards: no element follows its neighbour in the record. (The joiner
// could not read by it: "N" would take the tokens of "NF".)
constexpr auto kBackwardRows = [] {
  std::array<OptionRow, std::size(kOptions)> rows{};
  std::reverse_copy(std::begin(kOptions), std::end(kOptions), rows.begin());
  return rows;
}();

// The splitter's rows after one that reads the reserved bytes, the record's last: elements
// numbered across a word of the set, and words at the record's end.
constexpr auto kWithReservedRows = [] {
  std::array<OptionRow, std::size(kOptions) + 1> rows{};
  rows[0] = MENU_NUMBER_ROW("R", reserved, kNumberIndexed);
  std::copy(std::begin(kOptions), std::end(kOptions), rows.begin() + 1);
  return rows;
}();
static_assert(well_formed(kWithReservedRows));

// Three rows of bytes over N, G and ST, 78 elements one after another in the table and in the
// record: a run of the most elements, 64, and one after it.
constexpr OptionRow kLongRunRows[] = {
    {"A", OptionKind::kNumberIndexed, 32, offsetof(MenuRecord, N), offset::N, Width::kByte, true,
     kDefaultIndexValue},
    {"B", OptionKind::kNumberIndexed, 32, offsetof(MenuRecord, G), offset::G, Width::kByte, true,
     kDefaultIndexValue},
    {"C", OptionKind::kNumberIndexed, 14, offsetof(MenuRecord, ST), offset::ST},
};
static_assert(well_formed(kLongRunRows));

struct Table {
  const char* name;
  std::span<const OptionRow> rows;
  const WrittenPlan& plan;
};
constexpr WrittenPlan kPlan = make_written_plan(kOptions);
constexpr WrittenPlan kBackwardPlan = make_written_plan(kBackwardRows);
constexpr WrittenPlan kWithReservedPlan = make_written_plan(kWithReservedRows);
constexpr WrittenPlan kLongRunPlan = make_written_plan(kLongRunRows);
const Table kTables[] = {{"splitter's", kOptions, kPlan},
                         {"backward", kBackwardRows, kBackwardPlan},
                         {"with reserved", kWithReservedRows, kWithReservedPlan},
                         {"long run", kLongRunRows, kLongRunPlan}};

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
        MenuRecord record;
        const std::int32_t stored = store_element(record, *e.row, e.index, v);
        ElementSet expected = written_elements_reference(t.rows, bytes_of(MenuRecord{}).data());
        const std::int32_t written = e.row->low_nibble ? stored & 15 : stored;
        MenuRecord quiet;
        if (written != store_element(quiet, *e.row, e.index, e.row->left_out)) {
          expected.add(e.number);
        }
        const RecordBytes bytes = bytes_of(record);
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
        MenuRecord record;
        for (const Element& e : elements) {
          if (static_cast<int>(random() % 8) < round % 3 * 3 - 2) {
            store_element(record, *e.row, e.index, e.row->left_out + 1);
          }
        }
        bytes = bytes_of(record);
      }
      ASSERT_EQ(written_elements(t.plan, bytes.data()),
                written_elements_reference(t.rows, bytes.data()))
          << "round " << round;
    }
  }
}

}  // namespace
}  // namespace menu
