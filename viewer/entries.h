// The entries the viewer shows, one at a time: the entry records of a menu file after its header
// record, or the lines of a display file, each as the joiner would store it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/bounded_string.h"
#include "formats/menu_file.h"
#include "formats/menu_record.h"
#include "formats/text_file.h"

namespace menu::view {

// What is read: a menu file, or a display file before it is joined.
struct Source {
  std::string path;
  bool display_file = false;
  TextMode mode = TextMode::kDecide;  // how the display file is read
};

// A record's text field: its length byte, then its characters; a length byte above the
// capacity is taken as the capacity.
inline std::string_view text_field(const std::uint8_t* field) {
  return {reinterpret_cast<const char*>(field + 1), std::min<std::size_t>(field[0], kTextCapacity)};
}

struct Entry {
  std::uint32_t number = 0;              // from 1
  std::string_view text;                 // its stored bytes
  const std::uint8_t* record = nullptr;  // a menu file's record, nullptr for a display line
  std::uint64_t line = 0;                // a display line's number in its file
};

class EntryReader {
 public:
  // Opens the file; a failure ends the program as the other programs' open failures do.
  explicit EntryReader(const Source& source);

  // The header record of a menu file, nullptr for a display file or an empty menu file.
  const std::uint8_t* header() const { return header_; }
  // The next entry; false after the last. Its text and record last until the next call.
  bool next(Entry& entry);
  void close();

 private:
  Source source_;
  std::unique_ptr<MenuReader> records_;
  std::unique_ptr<TextReader> lines_;
  RecordBytes header_bytes_{};
  const std::uint8_t* header_ = nullptr;
  RecordBytes straddling_{};
  BoundedString<kTextCapacity> line_;
  std::uint32_t count_ = 0;
};

}  // namespace menu::view
