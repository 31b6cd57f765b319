// Fuzz target: the elements an entry line is written for, found eight bytes at a time
// (written_elements), against the element-by-element reading (written_elements_reference).
//
// Input: a table choice byte, then up to 464 bytes laid over the bytes of a reset record (so
// a short input still makes a record). The tables: the splitter's; its rows backwards (no
// element follows its neighbour in the record); its rows after one that reads the reserved
// bytes (elements numbered across a word of the set, and words at the record's end); and rows
// of bytes that make a run longer than 64 elements.
//
// Property: both give the same set of elements, for every table and record.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "formats/menu_record.h"
#include "formats/option_table.h"
#include "formats/written_elements.h"
#include "fuzz/fuzz_io.h"
#include "tests/option_rows.h"
#include "tests/record_fields.h"

namespace menu {
namespace {

using test_rows::kBackward;
using test_rows::kLongRun;
using test_rows::kWithReserved;

constexpr WrittenPlan kPlans[] = {make_written_plan(kOptions), make_written_plan(kBackward),
                                  make_written_plan(kWithReserved), make_written_plan(kLongRun)};
const std::span<const OptionRow> kRows[] = {kOptions, kBackward, kWithReserved, kLongRun};

}  // namespace
}  // namespace menu

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::size_t table = data[0] % std::size(menu::kPlans);
  menu::RecordBytes bytes;
  menu::encode(menu::MenuRecord{}, bytes.data());
  std::copy_n(data + 1, std::min(size - 1, bytes.size()), bytes.begin());
  FUZZ_CHECK(menu::written_elements(menu::kPlans[table], bytes.data()) ==
             menu::written_elements_reference(menu::kRows[table], bytes.data()));
  return 0;
}
