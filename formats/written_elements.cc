// The written elements of a record, run by run and element by element.
#include "formats/written_elements.h"

#include "formats/little_endian.h"

namespace menu {

ElementSet written_elements(const WrittenPlan& plan, const std::uint8_t* bytes) {
  ElementSet written;
  for_each_written_run(plan, bytes, [&written](const Run& run, std::uint64_t away) {
    for (; away != 0; away &= away - 1) {
      written.add(run.element + static_cast<std::size_t>(std::countr_zero(away)));
    }
  });
  return written;
}

namespace {

// Element i of a number row in the record `bytes`, as the splitter writes it.
std::int32_t written_value(const OptionRow& row, std::size_t i, const std::uint8_t* bytes) {
  const std::uint8_t* at = bytes + row.offset + i * static_cast<std::size_t>(row.width);
  switch (row.width) {
    case Width::kByte:
      return row.low_nibble ? *at & 15 : *at;
    case Width::kWord:
      return get_le16(at);
    case Width::kLong:
      break;
  }
  return get_le32(at);
}

}  // namespace

ElementSet written_elements_reference(std::span<const OptionRow> rows, const std::uint8_t* bytes) {
  ElementSet written;
  std::size_t e = 0;
  for (const OptionRow& row : rows) {
    for (std::size_t i = 0; i < row.count; ++i, ++e) {
      if (!row.is_number()) {
        if (bytes[row.offset] != 0) {
          written.add(e);
        }
        continue;
      }
      const auto left_out = static_cast<std::int32_t>(in_width(row.left_out, row.width));
      if (!row.has_left_out || written_value(row, i, bytes) != left_out) {
        written.add(e);
      }
    }
  }
  return written;
}

}  // namespace menu
