// Checked, buffered byte I/O over std::FILE*.
#include "formats/byte_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "formats/platform.h"

namespace menu {

// Moves bytes between a std::FILE* and buffers of its own, with stdio's buffering turned off
// before the stream is first used. base_ is the file offset of the buffer's start and pos_ the
// place within it. A reader refills once its buffer is used up; a writer drains when full, on
// flush and close, or through flush_for_exit. Failures go to fatal_io_error with a file offset.
ByteReader::ByteReader(std::FILE* file) : file_(file) { std::setvbuf(file_, nullptr, _IONBF, 0); }

bool ByteReader::refill() {
  // Must come before end_ is replaced: it moves the offset past the old buffer.
  base_ += end_;
  pos_ = 0;
  errno = 0;
  end_ = std::fread(buf_.data(), 1, buf_.size(), file_);
  if (end_ == 0 && std::ferror(file_)) {
    fatal_io_error(system_error_number(errno), base_);
  }
  return end_ != 0;
}

std::size_t ByteReader::read(std::uint8_t* dst, std::size_t n) {
  std::size_t done = 0;
  while (done < n && (pos_ != end_ || refill())) {
    const std::size_t take = std::min(n - done, end_ - pos_);
    std::memcpy(dst + done, buf_.data() + pos_, take);
    pos_ += take;
    done += take;
  }
  return done;
}

void ByteReader::close() {
  errno = 0;
  if (std::fclose(file_) != 0) {
    fatal_io_error(system_error_number(errno), offset());
  }
  file_ = nullptr;
}

ByteWriter::ByteWriter(std::FILE* file, std::span<std::uint8_t> buffer, std::span<std::uint32_t> marks)
    : file_(file), capacity_(buffer.size()), buf_(buffer), mark_(marks) {
  std::setvbuf(file_, nullptr, _IONBF, 0);
}

ByteWriter::~ByteWriter() = default;

void ByteWriter::write_through(const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (n > 0) {
    if (pos_ == capacity_) {
      flush();
    }
    const std::size_t take = std::min(n, capacity_ - pos_);
    std::memcpy(buf_.data() + pos_, p, take);
    pos_ += take;
    p += take;
    n -= take;
  }
}

// With marks at 0, 100 and 200 and 150 bytes stored, the unit at 100 failed. Marks must ascend; if
// none qualifies, the unit began in an earlier buffer.
std::uint64_t ByteWriter::failed_unit(std::size_t first_unstored) const {
  std::uint64_t unit = carried_unit_;
  for (std::size_t i = 0; i < marks_ && mark_[i] <= first_unstored; ++i) {
    unit = base_ + mark_[i];
  }
  return unit;
}

bool ByteWriter::drain() {
  std::size_t done = 0;
  while (done < pos_) {
    int error = 0;
    const std::size_t n = platform::write_bytes(file_, buf_.data() + done, pos_ - done, error);
    done += n;
    // A short write without an error is simply continued.
    if (done < pos_ && (n == 0 || error != 0)) {
      error_ = write_error_number(error);
      error_offset_ = failed_unit(done);
      return false;
    }
  }
  if (marks_ > 0) {
    // Has to precede the change of base_, which the marks are relative to.
    carried_unit_ = base_ + mark_[marks_ - 1];
  }
  base_ += pos_;
  pos_ = 0;
  marks_ = 0;
  return true;
}

void ByteWriter::flush() {
  if (!drain()) {
    pos_ = 0;  // what the file refused is not offered again on the way out
    fatal_io_error(error_, error_offset_);
  }
}

bool ByteWriter::flush_for_exit(int& number, std::uint64_t& offset) {
  if (file_ != nullptr && pos_ > 0 && !drain()) {
    pos_ = 0;
    number = error_;
    offset = error_offset_;
    return false;
  }
  return true;
}

void ByteWriter::close() {
  flush();
  if (const int error = platform::sync_output(file_); error != 0) {
    fatal_io_error(write_error_number(error), offset());
  }
  errno = 0;
  const int status = std::fclose(file_);
  // Cleared before the status is examined, so that flush_for_exit skips the closed stream.
  file_ = nullptr;
  if (status != 0) {
    fatal_io_error(write_error_number(errno), offset());
  }
}

}  // namespace menu
