// Checked, buffered byte I/O over std::FILE*.
#include "system/byte_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "system/console_lines.h"
#include "system/diagnostics.h"
#include "system/platform.h"

namespace menu {

// Stdio's own buffering is turned off before anything is read, since buf_ does that work. A stream
// that regular_file_size does not accept as a regular file is marked as one whose reads may wait.
ByteReader::ByteReader(std::FILE* file, std::string_view path) : file_(file), path_(path) {
  std::setvbuf(file_, nullptr, _IONBF, 0);
  std::uint64_t size = 0;
  may_wait_ = !platform::regular_file_size(file_, size);
}

void ByteReader::before_read() const {
  if (may_wait_) {
    write_held_lines();  // the lines said so far are seen while the program waits for input
  }
}

// Called with the buffer used up (pos_ == end_), so adding end_ to base_ leaves offset()
// unchanged: after a full first buffer, base_ goes from 0 to 65536 as pos_ returns to 0. At the
// end of the file end_ is 0, and repeated calls change nothing.
bool ByteReader::refill() {
  base_ += end_;
  pos_ = 0;
  end_ = 0;
  if (ended_) {
    return false;
  }
  before_read();
  errno = 0;
  end_ = std::fread(buf_.data(), 1, buf_.size(), file_);
  ended_ = std::feof(file_) != 0;
  // Bytes that came in ahead of an error are handed out first. Only a refill that gets nothing is
  // fatal, and base_ is then the offset just after the last byte delivered.
  if (end_ == 0 && std::ferror(file_)) {
    const int error = errno;
    fatal_io_error(system_error_number(error), base_,
                   program_diagnostic(Message::kCannotRead,
                                      {path_, std::to_string(base_), error_text(error)}));
  }
  return end_ != 0;
}

// With 100 bytes held and n = 150, the first pass copies 100, refill() runs, and the second pass
// copies 50.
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

std::basic_string_view<std::uint8_t> ByteReader::look_ahead() {
  const std::size_t held = end_ - pos_;
  // The two ranges may overlap, hence memmove. With pos_ = 60000 and end_ = 65536, 5536 bytes move
  // to the front and up to 60000 are read in after them. Views handed out earlier into the buffer
  // no longer hold their bytes.
  std::memmove(buf_.data(), buf_.data() + pos_, held);
  base_ += pos_;
  pos_ = 0;
  end_ = held;
  const std::size_t wanted = buf_.size() - held;
  std::size_t got = 0;
  errno = 0;
  if (!ended_) {
    before_read();
    got = std::fread(buf_.data() + held, 1, wanted, file_);
    ended_ = std::feof(file_) != 0;
  }
  // Stricter than refill(): an error is fatal even when some bytes arrived, because a short result
  // here has to mean the end of the file.
  if (got < wanted && std::ferror(file_)) {
    const int error = errno;
    const std::uint64_t at = base_ + held + got;
    fatal_io_error(
        system_error_number(error), at,
        program_diagnostic(Message::kCannotRead, {path_, std::to_string(at), error_text(error)}));
  }
  end_ += got;
  return {buf_.data(), end_};
}

void ByteReader::close() {
  errno = 0;
  if (std::fclose(file_) != 0) {
    const int error = errno;
    fatal_io_error(system_error_number(error), offset(),
                   program_diagnostic(Message::kCannotClose, {path_, error_text(error)}));
  }
  file_ = nullptr;
}

ByteWriter::ByteWriter(std::FILE* file, std::span<std::uint8_t> buffer,
                       std::span<std::uint32_t> marks, std::string_view path)
    : file_(file), capacity_(buffer.size()), path_(path), buf_(buffer), unit_starts_(marks) {
  std::setvbuf(file_, nullptr, _IONBF, 0);
}

ByteWriter::~ByteWriter() = default;

// A buffer filled exactly is left for the next write to flush. With 6 bytes of room and n = 10, 6
// are copied, the buffer is flushed, and 4 go to its front.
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

// Starts are stored in ascending order, so the last one not above `first_unstored` wins: with
// starts 0, 100 and 200 and first_unstored 150, the result is base_ + 100. If none qualifies, the
// unit began in an earlier buffer and carried_unit_ stands.
std::uint64_t ByteWriter::failed_unit(std::size_t first_unstored) const {
  std::uint64_t unit = carried_unit_;
  for (std::size_t i = 0; i < unit_start_count_ && unit_starts_[i] <= first_unstored; ++i) {
    unit = base_ + unit_starts_[i];
  }
  return unit;
}

bool ByteWriter::drain() {
  // The console lines said before these bytes reach their files first: the file may be the
  // console itself, or one someone reads as it grows.
  write_held_lines();
  std::size_t done = 0;
  while (done < pos_) {
    int error = 0;
    const std::size_t n = platform::write_bytes(file_, buf_.data() + done, pos_ - done, error);
    done += n;
    // A partial write without an error is retried from where it stopped; one that makes no
    // progress counts as a failure even when the error is 0.
    if (done < pos_ && (n == 0 || error != 0)) {
      error_ = write_error_number(error);
      system_error_ = error;
      error_offset_ = failed_unit(done);
      return false;
    }
  }
  // Must run before base_ moves, as the marks are relative to it. Without a mark in this buffer,
  // the unit carried in is still in progress and stays.
  if (unit_start_count_ > 0) {
    carried_unit_ = base_ + unit_starts_[unit_start_count_ - 1];
  }
  base_ += pos_;
  pos_ = 0;
  unit_start_count_ = 0;
  return true;
}

std::string ByteWriter::write_diagnostic() const {
  return program_diagnostic(
      Message::kCannotWrite,
      {path_, std::to_string(error_offset_),
       system_error_ != 0 ? error_text(system_error_) : compose(Message::kPartWritten, {})});
}

void ByteWriter::flush() {
  if (!drain()) {
    pos_ = 0;  // what the file refused is not offered again on the way out
    fatal_io_error(error_, error_offset_, write_diagnostic());
  }
}

// Hands a failure back through the parameters, which are set only when the result is false, where
// flush() would end in a fatal error.
bool ByteWriter::flush_for_exit(int& number, std::uint64_t& offset, std::string& diagnostic) {
  if (file_ != nullptr && pos_ > 0 && !drain()) {
    pos_ = 0;
    number = error_;
    offset = error_offset_;
    diagnostic = write_diagnostic();
    return false;
  }
  return true;
}

void ByteWriter::close() {
  flush();
  // Comes after flush(), so that the bytes still buffered are synced too, and before fclose, while
  // the stream is still open.
  if (const int error = platform::sync_output(file_); error != 0) {
    fatal_io_error(write_error_number(error), offset(),
                   program_diagnostic(Message::kCannotSync, {path_, error_text(error)}));
  }
  errno = 0;
  const int status = std::fclose(file_);
  const int error = errno;
  // Cleared before a failure is reported, so that flush_for_exit() does not touch the closed
  // stream.
  file_ = nullptr;
  if (status != 0) {
    fatal_io_error(write_error_number(error), offset(),
                   program_diagnostic(Message::kCannotClose, {path_, error_text(error)}));
  }
}

}  // namespace menu
