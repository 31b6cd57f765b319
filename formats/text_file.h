// The text-file rules of the display and command files: a CR ends a read line, and so does an LF
// in a file whose first 65,536 bytes hold an LF and no CR (LF-ended); the CRs right after a
// line's CR and one LF after them all belong to its line end, while CRs not followed by an LF
// end a line each; elsewhere a bare LF is an ordinary character (and warned of once per file);
// a Ctrl-Z ends the file wherever it stands; written lines end in CR LF with nothing after the
// last one.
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
#include "formats/code_page_437.h"
#include "formats/text_source.h"
#include "system/byte_io.h"
#include "system/diagnostics.h"

namespace menu {

inline constexpr char kCR = '\r';
inline constexpr char kLF = '\n';
inline constexpr char kCtrlZ = '\x1A';

class TextReader {
 public:
  // `path` names the file in its warnings and diagnostics; `utf8` reads it as UTF-8 whatever
  // its first bytes (see TextSource for the encodings a file may be in).
  TextReader(std::FILE* file, std::string path, bool utf8 = false)
      : bytes_(file, utf8, path), path_(std::move(path)) {}

  // True at the physical end of the file or when the next byte is a Ctrl-Z.
  bool at_end() { return peek() < 0; }
  // True when the next byte ends a line (a CR, or an LF in an LF-ended file) or the file is at
  // its end.
  bool at_eol() {
    const int c = peek();
    return c < 0 || c == kCR || (c == kLF && lf_ends_lines());
  }

  // The next byte, or -1 at the end of the file; nothing after a Ctrl-Z is ever read.
  int peek() {
    if (lone_crs_ != 0) {
      return kCR;
    }
    const int c = bytes_.peek();
    return c == kCtrlZ ? -1 : c;
  }
  // A CR is taken with the rest of its line end (the CRs and the LF after it that belong to
  // it), so that lines are counted as read_line() counts them.
  int get() {
    const int c = peek();
    if (c < 0) {
      return c;
    }
    if (lone_crs_ != 0) {
      take_lone_cr();
      start_line();
      return c;
    }
    consume(1);
    if (c == kCR) {
      skip_rest_of_cr_line_end();
      start_line();
    } else if (c == kLF && lf_ends_lines()) {
      start_line();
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

  // The file offset of the next byte, where it begins in the file as written.
  std::uint64_t offset() const { return lone_crs_ != 0 ? lone_cr_at_ : bytes_.offset(); }
  // How many characters (stored bytes) lie before the read position; the same as offset() in
  // a code page 437 file. The CRs of a run not yet handed out lie after it.
  std::uint64_t position() const { return bytes_.position() - lone_crs_; }
  // The line the read position is in (1-based, counted by the line ends read), and the column
  // (1-based, in characters) of `position`, a position in that line.
  std::uint64_t line() const { return line_; }
  std::uint64_t column_of(std::uint64_t position) const { return position - line_start_ + 1; }
  const std::string& path() const { return path_; }
  // Where a diagnostic about the character at `position`, in the current line, points.
  Place place_at(std::uint64_t position) const {
    Place place;
    place.path = path_;
    place.line = line_;
    place.column = column_of(position);
    return place;
  }
  void close() { bytes_.close(); }

  // How many bytes at the start of a file decide whether it is LF-ended.
  static constexpr std::size_t kLineEndSample = 64 * 1024;

 private:
  // A whole line end has been read: the next byte starts a new line.
  void start_line() {
    ++line_;
    line_start_ = position();
  }

  static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

  // Whether an LF ends a line: decided, before the first byte is read, by the first
  // kLineEndSample bytes (fewer when the file or a Ctrl-Z comes first).
  bool lf_ends_lines() {
    if (!line_ends_decided_) {
      decide_line_ends();
    }
    return lf_ends_lines_;
  }
  void decide_line_ends();

  // After the CR that ends a line: the CRs right after it, and an LF after them, are part of
  // the same line end; CRs that no LF follows end an empty line each, and are handed out as
  // lone CRs.
  void skip_rest_of_cr_line_end();
  void take_lone_cr() {
    --lone_crs_;
    lone_cr_at_ += lone_cr_width_;
  }

  // Every byte read moves past here: the first bare LF among the next n buffered bytes prints
  // "WARNING : <path> has a bare LF. Only CR ends a line.", once per file.
  void consume(std::size_t n) {
    if (bytes_.position() + n > lf_check_at_) {
      check_for_bare_lf(n);
    }
    bytes_.skip(n);
  }
  void check_for_bare_lf(std::size_t n);

  // How many bytes of `chunk`, the buffered bytes at the read position, come before the first
  // Ctrl-Z. Each buffer load is searched once, not each line.
  std::size_t before_ctrl_z(std::basic_string_view<std::uint8_t> chunk);

  // The stored bytes; the positions below count them.
  TextSource bytes_;
  std::string path_;
  std::uint64_t ctrl_z_free_until_ = 0;  // no Ctrl-Z stands before this position
  // Each buffer load is searched for a bare LF once. Until one is found, no bare LF stands
  // before lf_check_at_, and the byte before it is a CR when cr_before_check_ is set; once one
  // is found, lf_check_at_ is its offset, and kNever after its warning.
  std::uint64_t lf_check_at_ = 0;
  bool cr_before_check_ = false;
  bool bare_lf_found_ = false;
  bool line_ends_decided_ = false;
  bool lf_ends_lines_ = false;
  // CRs already taken from the file, each the line end of an empty line still to be read: the
  // file offset of the first, and how many bytes each takes there.
  std::uint64_t lone_crs_ = 0;
  std::uint64_t lone_cr_at_ = 0;
  std::uint64_t lone_cr_width_ = 1;
  std::uint64_t line_ = 1;
  std::uint64_t line_start_ = 0;  // the position of the current line's first character
};

// Writes lines of code page 437 bytes; with `utf8` the file begins with the mark EF BB BF and
// each byte from 128 on is written as the UTF-8 of its character (bytes 0..127, and so escape
// sequences and line ends, as they are).
class TextWriter {
 public:
  // `path` names the file in the diagnostic of a failure.
  explicit TextWriter(std::FILE* file, bool utf8 = false, std::string_view path = {})
      : bytes_(file, buffer_, marks_, path), utf8_(utf8) {
    if (utf8_) {
      bytes_.write("\xEF\xBB\xBF", 3);
    }
  }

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
    if (utf8_) {
      bytes_.begin_unit();
      std::array<char, kMost> line;
      const char* const end = compose(line.data());
      write_utf8({line.data(), static_cast<std::size_t>(end - line.data())});
      bytes_.write("\r\n", 2);
      return;
    }
    bytes_.make_unit<kMost + 2>([&compose](std::uint8_t* bytes) {
      char* const line = reinterpret_cast<char*>(bytes);
      char* const end = compose(line);
      std::memcpy(end, "\r\n", 2);
      return static_cast<std::size_t>(end + 2 - line);
    });
  }

  // A line composed in pieces.
  void begin_line() { bytes_.begin_unit(); }
  void write(std::string_view s) {
    if (utf8_) {
      write_utf8(s);
    } else {
      bytes_.write(s);
    }
  }
  void put(char c) {
    if (utf8_) {
      write_utf8({&c, 1});
    } else {
      bytes_.put(c);
    }
  }
  void write_number(std::int64_t value);
  void end_line() { bytes_.write("\r\n", 2); }

  void close() { bytes_.close(); }

 private:
  void write_utf8(std::string_view s);

  std::array<std::uint8_t, kBufferSize> buffer_;
  // A line is at least its line end, two bytes, unless it is the last in the buffer.
  std::array<std::uint32_t, marks_for(kBufferSize, 2)> marks_;
  ByteWriter bytes_;
  bool utf8_;
};

}  // namespace menu
