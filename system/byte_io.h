// ByteReader and ByteWriter: buffered, checked byte streams over std::FILE*; every failure
// is a fatal I/O error at the offset where the failing operation started.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "system/fatal.h"

namespace menu {

inline constexpr std::size_t kBufferSize = 64 * 1024;
// The largest write buffer: the menu file leaves in 256 KiB blocks, text files in 64 KiB.
inline constexpr std::size_t kWriteBufferSize = 256 * 1024;

// The unit starts a write buffer of `size` bytes can hold, when every unit but the last is at
// least `smallest_unit` bytes long.
constexpr std::size_t marks_for(std::size_t size, std::size_t smallest_unit) {
  return size / smallest_unit + 1;
}

class ByteReader {
 public:
  // Takes over an open stream; the stream's own buffering is turned off. `path` names the file
  // in the diagnostic of a failure.
  explicit ByteReader(std::FILE* file, std::string_view path = {});
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  // True when the read position has reached the end of the file.
  bool at_end() { return pos_ == end_ && !refill(); }

  // The next byte, or -1 at the end of the file.
  int peek() { return pos_ != end_ || refill() ? buf_[pos_] : -1; }

  // The bytes buffered from the read position on; empty only at the end of the file.
  std::basic_string_view<std::uint8_t> available() {
    if (pos_ == end_) {
      refill();
    }
    return {buf_.data() + pos_, end_ - pos_};
  }
  void skip(std::size_t n) { pos_ += n; }

  // The next n bytes, read past: in the buffer when it holds them all (they stay there until
  // the next refill), else copied into `aside`, n bytes of the caller's. Fewer than n only at
  // the end of the file.
  std::basic_string_view<std::uint8_t> take(std::size_t n, std::uint8_t* aside) {
    if (const auto buffered = available(); buffered.size() >= n) {
      pos_ += n;
      return {buffered.data(), n};
    }
    return {aside, read(aside, n)};
  }

  // Reads up to n bytes; fewer only at the end of the file.
  std::size_t read(std::uint8_t* dst, std::size_t n);

  // The next kBufferSize bytes from the read position on (fewer only at the end of the file),
  // at hand at once: the buffered ones are moved to the front of the buffer and the rest read
  // after them. Nothing is read past.
  std::basic_string_view<std::uint8_t> look_ahead();

  std::uint64_t offset() const { return base_ + pos_; }
  const std::string& path() const { return path_; }

  // Checked close; the reader is unusable afterwards.
  void close();

 private:
  bool refill();

  std::FILE* file_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t base_ = 0;  // file offset of buf_[0]
  std::string path_;
  std::array<std::uint8_t, kBufferSize> buf_;
  // The file's end has been met: no read after it is asked of the system (a line of one file
  // read past the end of the other would otherwise cost a read() each).
  bool ended_ = false;
  // Not a regular file (a FIFO, a pipe, a terminal): a read may wait for someone.
  bool may_wait_ = false;
  void before_read() const;
};

class ByteWriter final : public Flushable {
 public:
  // Bytes are held in `buffer` until it is full; `marks` takes the starts of the units in it
  // (marks_for its size and the owner's smallest unit). Both belong to the owner, which sizes
  // them for its records or lines. `path` names the file in the diagnostic of a failure.
  ByteWriter(std::FILE* file, std::span<std::uint8_t> buffer, std::span<std::uint32_t> marks,
             std::string_view path = {});
  ~ByteWriter();

  // Marks the start of a record or line: a failed write is reported at the start of the unit
  // that holds the first byte the file did not take.
  void begin_unit() {
    if (pos_ == capacity_) {
      flush();
    }
    if (unit_start_count_ < unit_starts_.size()) {
      unit_starts_[unit_start_count_++] = static_cast<std::uint32_t>(pos_);
    }
  }

  void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
  void write(const void* data, std::size_t n) {
    if (n <= capacity_ - pos_) {  // the usual case: a line or a record that fits
      std::memcpy(buf_.data() + pos_, data, n);
      pos_ += n;
    } else {
      write_through(data, n);
    }
  }
  // Begins a unit of at most kMost bytes and makes it at once: make(bytes) writes it from
  // `bytes` on and returns its length. Made in place at the write position when the buffer has
  // the room, else aside and written, so that a unit that would cross the buffer's end still
  // leaves it whole.
  template <std::size_t kMost, typename Make>
  void make_unit(Make make) {
    begin_unit();
    if (kMost <= capacity_ - pos_) [[likely]] {
      pos_ += make(buf_.data() + pos_);
      return;
    }
    std::array<std::uint8_t, kMost> aside;
    write(aside.data(), make(aside.data()));
  }
  void put(char c) {
    if (pos_ == capacity_) {
      flush();
    }
    buf_[pos_++] = static_cast<std::uint8_t>(c);
  }

  // Pushes the buffer to the file; a failure is fatal.
  void flush();

  // Checked flush, sync and close; the writer is unusable afterwards.
  void close();

  std::uint64_t offset() const { return base_ + pos_; }
  // How many bytes the buffer takes before it must be flushed.
  std::size_t room() const { return capacity_ - pos_; }
  // True once a write has failed: nothing more is offered to the file.
  bool failed() const { return error_ != 0; }

  bool flush_for_exit(int& number, std::uint64_t& offset, std::string& diagnostic) override;

 private:
  // Fills the buffer and flushes it for as long as there are bytes left.
  void write_through(const void* data, std::size_t n);
  // Writes the buffer out; on failure returns false and sets error_ to the error number,
  // error_offset_ to the offset of the unit that failed and system_error_ to the system's.
  bool drain();
  // "PROGRAM: PATH: cannot write at byte N: " and the system's text for the failure.
  std::string write_diagnostic() const;
  std::uint64_t failed_unit(std::size_t first_unstored) const;

  std::FILE* file_;
  std::size_t capacity_;
  std::size_t pos_ = 0;
  std::uint64_t base_ = 0;            // file offset of buf_[0]
  std::uint64_t carried_unit_ = 0;    // start of the unit in progress when buf_ begins
  std::size_t unit_start_count_ = 0;  // how many of unit_starts_ hold a start
  int error_ = 0;
  int system_error_ = 0;
  std::uint64_t error_offset_ = 0;
  std::string path_;
  std::span<std::uint8_t> buf_;
  std::span<std::uint32_t> unit_starts_;
};

}  // namespace menu
