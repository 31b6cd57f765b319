// Reading the entries of a menu file or a display file.
#include "viewer/entries.h"

#include <algorithm>
#include <cstring>

#include "system/console.h"

namespace menu::view {

EntryReader::EntryReader(const Source& source) : source_(source) {
  if (source_.display_file) {
    std::FILE* file = open_for_reading(source_.path, Message::kWeldOpenError);
    lines_ = std::make_unique<TextReader>(file, source_.path, source_.mode);
    // Its notes quote the file's text in its own encoding, as the joiner's warnings do.
    lines_->quote_in_its_encoding();
    return;
  }
  std::FILE* file = open_for_reading(source_.path, Message::kSnipOpenError);
  check_whole_records(file, source_.path);
  records_ = std::make_unique<MenuReader>(file, source_.path);
  if (!records_->at_end()) {
    const std::uint8_t* header = records_->next(straddling_);
    std::memcpy(header_bytes_.data(), header, kRecordSize);
    header_ = header_bytes_.data();
  }
}

bool EntryReader::next(Entry& entry) {
  if (lines_ != nullptr) {
    if (lines_->at_end()) {
      return false;
    }
    entry.line = lines_->line();
    lines_->read_line(line_);
    entry.text = line_.view();
    entry.record = nullptr;
  } else {
    if (records_->at_end()) {
      return false;
    }
    entry.record = records_->next(straddling_);  // a short one is fatal (100)
    entry.text = text_field(entry.record + offset::text);
  }
  entry.number = ++count_;
  return true;
}

void EntryReader::close() {
  if (lines_ != nullptr) {
    lines_->close();
  } else {
    records_->close();
  }
}

}  // namespace menu::view
