// The text-file rules of the display and command files: a CR ends a read line and one LF
// right after it is skipped, a bare LF is an ordinary character (and warned of once per file),
// a Ctrl-Z ends the file wherever it stands, and written lines end in CR LF with nothing after
// the last one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "formats/bounded_string.h"
#include "formats/byte_io.h"
#include "formats/diagnostics.h"

namespace menu {

inline constexpr char kCR = '\r';
inline constexpr char kLF = '\n';
inline constexpr char kCtrlZ = '\x1A';

class TextReader {
 public:
  // `path` names the file in its warnings and diagnostics.
  TextReader(std::FILE* file, std::string path) : bytes_(file, path), path_(std::move(path)) {}

  // True at the physical end of the file or when the next byte is a Ctrl-Z.
  bool at_end() { return peek() < 0; }
  // True when the next byte is a CR or the file is at its end.
  bool at_eol() {
    const int c = peek();
    return c < 0 || c == kCR;
  }

  // The next byte, or -1 at the end of the file; nothing after a Ctrl-Z is ever read.
  int peek() {
    const int c = bytes_.peek();
    return c == kCtrlZ ? -1 : c;
  }
  int get() {
    const int c = peek();
    if (c >= 0) {
      consume(1);
      if (c == kCR) {
        start_line();
        after_cr_ = true;
        return c;
      }
      if (c == kLF && after_cr_) {
        line_start_ = bytes_.offset();  // the LF after a CR belongs to that line end
      }
      after_cr_ = false;
    }
    return c;
  }

  // Reads a line into `out`, keeping at most its capacity, and moves past the line end.
  template <std::size_t N>
  void read_line(BoundedString<N>& out) {
    out.fill_with([this](char* chars, std::size_t capacity) { return read_line(chars, capacity); });
  }
  // The same into a caller's buffer; returns the number of characters kept.
  std::size_t read_line(char* out, std::size_t capacity);

  std::uint64_t offset() const { return bytes_.offset(); }
  // The line the read position is in (1-based, counted by the line ends read), and the column
  // (1-based, in bytes as stored) of `offset`, a position in that line.
  std::uint64_t line() const { return line_; }
  std::uint64_t column_of(std::uint64_t offset) const { return offset - line_start_ + 1; }
  const std::string& path() const { return path_; }
  // Where a diagnostic about the byte at `offset`, in the current line, points.
  Place place_at(std::uint64_t offset) const {
    Place place;
    place.path = path_;
    place.line = line_;
    place.column = column_of(offset);
    return place;
  }
  void close() { bytes_.close(); }

 private:
  // A line end has been read: the next byte starts a new line.
  void start_line() {
    ++line_;
    line_start_ = bytes_.offset();
  }

  static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

  // Every byte read moves past here: the first bare LF among the next n buffered bytes prints
  // "WARNING : <path> has a bare LF. Only CR ends a line.", once per file.
  void consume(std::size_t n) {
    if (bytes_.offset() + n > lf_check_at_) {
      check_for_bare_lf(n);
    }
    bytes_.skip(n);
  }
  void check_for_bare_lf(std::size_t n);

  // How many bytes of `chunk`, the buffered bytes at the read position, come before the first
  // Ctrl-Z. Each buffer load is searched once, not each line.
  std::size_t before_ctrl_z(std::basic_string_view<std::uint8_t> chunk);

  ByteReader bytes_;
  std::string path_;
  std::uint64_t ctrl_z_free_until_ = 0;  // no Ctrl-Z stands before this file offset
  // Each buffer load is searched for a bare LF once. Until one is found, no bare LF stands
  // before lf_check_at_, and the byte before it is a CR when cr_before_check_ is set; once one
  // is found, lf_check_at_ is its offset, and kNever after its warning.
  std::uint64_t lf_check_at_ = 0;
  bool cr_before_check_ = false;
  bool bare_lf_found_ = false;
  std::uint64_t line_ = 1;
  std::uint64_t line_start_ = 0;  // the file offset of the current line's first byte
  bool after_cr_ = false;         // the byte get() read last was a CR
};

class TextWriter {
 public:
  // `path` names the file in the diagnostic of a failure.
  explicit TextWriter(std::FILE* file, std::string_view path = {})
      : bytes_(file, buffer_, marks_, path) {}

  void write_line(std::string_view line) {
    begin_line();
    write(line);
    end_line();
  }
  // A record's text: all N characters copied at once, the line end put after its length.
  template <std::size_t N>
  void write_line(const BoundedString<N>& text) {
    compose_line<N>([&text](char* line) { return text.put_whole(line); });
  }
  // A line that compose(chars) makes in place: it returns the end of the line, and writes
  // nothing past chars + kMost. Made straight in the buffer when it has the room.
  template <std::size_t kMost, typename Compose>
  void compose_line(Compose compose) {
    bytes_.begin_unit();
    if (std::uint8_t* room = bytes_.space(kMost + 2)) {
      char* const line = reinterpret_cast<char*>(room);
      char* const end = compose(line);
      std::memcpy(end, "\r\n", 2);
      bytes_.wrote(static_cast<std::size_t>(end + 2 - line));
      return;
    }
    // The line that would cross the buffer's end goes through write(), so that the buffer
    // still leaves whole.
    std::array<char, kMost + 2> line;
    char* const end = compose(line.data());
    std::memcpy(end, "\r\n", 2);
    bytes_.write(line.data(), static_cast<std::size_t>(end + 2 - line.data()));
  }

  // A line composed in pieces.
  void begin_line() { bytes_.begin_unit(); }
  void write(std::string_view s) { bytes_.write(s); }
  void put(char c) { bytes_.put(c); }
  void write_number(std::int64_t value);
  void end_line() { bytes_.write("\r\n", 2); }

  void close() { bytes_.close(); }

 private:
  std::array<std::uint8_t, kBufferSize> buffer_;
  // A line is at least its line end, two bytes, unless it is the last in the buffer.
  std::array<std::uint32_t, marks_for(kBufferSize, 2)> marks_;
  ByteWriter bytes_;
};

}  // namespace menu
