// Menu files: a plain sequence of 464-byte records, appended and read one at a time.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "formats/menu_record.h"
#include "system/byte_io.h"
#include "system/fatal.h"
#include "system/platform.h"

namespace menu {

class MenuWriter {
 public:
  // `path` names the file in the diagnostic of a failure.
  explicit MenuWriter(std::FILE* file, std::string_view path = {})
      : bytes_(file, buffer_, marks_, path) {}

  // Appends a record's 464 bytes.
  void append(const RecordBytes& record) {
    bytes_.make_unit<kRecordSize>([&record](std::uint8_t* bytes) {
      std::memcpy(bytes, record.data(), kRecordSize);
      return kRecordSize;
    });
  }
  void close() { bytes_.close(); }

 private:
  std::array<std::uint8_t, kWriteBufferSize> buffer_;
  std::array<std::uint32_t, marks_for(kWriteBufferSize, kRecordSize)> marks_;  // one per record
  ByteWriter bytes_;
};

// Fatal error 100 for the menu file `path`: the record at `offset` holds only `bytes_held` of
// its bytes. The diagnostic names the record (1-based, the header record being 1).
[[noreturn]] void fatal_short_record(std::string_view path, std::uint64_t offset,
                                     std::uint64_t bytes_held);

// A regular menu file whose size is not a whole number of records is fatal (100) as soon as it
// is open, before anything is written, with the location reading would reach: the start of the
// short last record, and the same diagnostic. Other files (a FIFO) are found out when the short
// record is read.
inline void check_whole_records(std::FILE* file, std::string_view path) {
  std::uint64_t size = 0;
  if (platform::regular_file_size(file, size) && size % kRecordSize != 0) {
    fatal_short_record(path, size - size % kRecordSize, size % kRecordSize);
  }
}

class MenuReader {
 public:
  explicit MenuReader(std::FILE* file, std::string_view path = {})
      : bytes_(file, path), path_(path) {}

  bool at_end() { return bytes_.at_end(); }

  // The next record's bytes: where the read buffer holds them (until the next call), or
  // gathered into `straddling` when they cross the end of a buffer load. A short record read
  // is fatal (100), reported at the record's offset, with the record's number and how many of
  // its bytes the file holds.
  const std::uint8_t* next(RecordBytes& straddling) {
    const std::uint64_t start = bytes_.offset();
    const auto bytes = bytes_.take(kRecordSize, straddling.data());
    if (bytes.size() != kRecordSize) {
      fatal_short_record(path_, start, bytes.size());
    }
    return bytes.data();
  }
  void close() { bytes_.close(); }
  const std::string& path() const { return path_; }

 private:
  ByteReader bytes_;
  std::string path_;
};

}  // namespace menu
