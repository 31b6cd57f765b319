// The text-file rules of the display and command files: a CR ends a read line, and so does an LF
// in a file whose first 65,536 bytes hold an LF and no CR (LF-ended); the CRs right after a
// line's CR and one LF after them all belong to its line end, while CRs not followed by an LF
// end a line each; elsewhere a bare LF is an ordinary character (and warned of once per file);
// a Ctrl-Z ends the file wherever it stands; written lines end in CR LF with nothing after the
// last one.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "formats/bounded_string.h"
#include "formats/plain_ascii.h"
#include "formats/text_source.h"
#include "system/byte_io.h"
#include "system/code_page_437.h"
#include "system/diagnostics.h"
#include "system/reporter.h"

namespace menu {

inline constexpr char kCR = '\r';
inline constexpr char kLF = '\n';

class TextReader final : private Locator {
 public:
  // `path` names the file in its warnings and diagnostics; `mode` is the options' way of
  // reading it (see TextSource for the encodings a file may be in).
  TextReader(std::FILE* file, std::string path, TextMode mode = TextMode::kDecide)
      : bytes_(file, mode, path, this), path_(std::move(path)) {}
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Where its bare LF warning goes: the console's reporter unless another is given.
  void report_to(Reporter& report) { report_ = &report; }

  // The warnings quote this file's text, in UTF-8 once it is known to be UTF-8 or UTF-16.
  void quote_in_its_encoding() { bytes_.quote_in_its_encoding(); }
  // True once the file is known to be UTF-8 or UTF-16.
  bool unicode() const { return bytes_.unicode(); }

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
  // How many characters the line last read by read_line() has, those not kept included.
  std::uint64_t last_line_length() const { return line_length_; }
  // Reads the bytes above the blank from the read position on, keeping at most `capacity` of
  // them in `out`, up to the first other byte or the end of the file; returns the number kept.
  std::size_t read_word(char* out, std::size_t capacity) {
    std::size_t kept = 0;
    for (int c = peek(); c > ' '; c = peek()) {
      if (kept < capacity) {
        out[kept++] = static_cast<char>(c);
      }
      consume(1);  // no line end: those are below the blank
    }
    return kept;
  }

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

  // Where the next stored byte stands: counting the line ends of a run of CRs taken and not
  // yet counted.
  Place place_of_next() const override {
    Place place = place_at(bytes_.position());
    if (uncounted_ends_ != 0) {
      place.line += uncounted_ends_;
      place.column = 1;
    }
    return place;
  }

  // How many bytes at the start of a file decide whether it is LF-ended.
  static constexpr std::size_t kLineEndSample = 64 * 1024;

 private:
  // A whole line end has been read: the next byte starts a new line.
  void start_line() {
    uncounted_ends_ = 0;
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
  Reporter* report_ = &console_reporter();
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
  std::uint64_t uncounted_ends_ = 0;  // line ends taken in a line end still being read
  std::uint64_t line_ = 1;
  std::uint64_t line_length_ = 0;
  std::uint64_t line_start_ = 0;  // the position of the current line's first character
};

// Writes lines of code page 437 bytes, in one of three ways:
// - kCodePage437: the bytes as they stand;
// - kUtf8: each byte from 128 on as the UTF-8 of its character (bytes 0..127, and so escape
//   sequences and line ends, as they are), no mark;
// - kDecide: the bytes as they stand, unless a reader would read them otherwise (see
//   TextSource): they begin with a mark, or their bytes from the first one above 127 on read as
//   UTF-8. Then the file is written in UTF-8, beginning with the mark EF BB BF, and a note on
//   standard error names it. The lines are held until that is known: up to kUtf8Window bytes
//   after the first byte above 127; ASCII lines go out, as they read the same either way, once
//   kUtf8Window of them are held (the rest is then UTF-8 without the mark, where it must be).
class TextWriter final : public Flushable {
 public:
  // `path` names the file in the diagnostic of a failure and in the note.
  // The arguments come in TextReader's order.
  explicit TextWriter(std::FILE* file, std::string_view path = {},
                      TextMode mode = TextMode::kCodePage437);
  ~TextWriter();

  void write_line(std::string_view line) {
    begin_line();
    write(line);
    end_line();
  }
  // A record's text: the N characters from `chars` on copied at once, the line ended after the
  // first `size` of them (the splitter's display lines, straight from the record's bytes).
  template <std::size_t N>
  void write_record_text(const char* chars, std::size_t size) {
    compose_line<N>([chars, size](char* line) {
      std::memcpy(line, chars, N);
      return line + size;
    });
  }
  template <std::size_t N>
  void write_line(const BoundedString<N>& text) {
    write_record_text<N>(text.storage().data(), text.size());
  }
  // A line that compose(chars) makes in place: it returns the end of the line, and writes
  // nothing past chars + kMost. Made straight in the buffer when it has the room. Only the
  // line's last `open` characters may be above 127 or a Ctrl-Z (the caller made the others of
  // ASCII): only they are looked at for one.
  template <std::size_t kMost, typename Compose>
  void compose_line(Compose compose, std::size_t open = kMost) {
    if (state_ == State::kWatching) {
      // Made in place as usual; a line with a byte above 127 is taken back and held. Most
      // lines are plain ASCII, found so inline.
      bytes_.make_unit<kMost + 2>([this, &compose, open](std::uint8_t* bytes) {
        char* const line = reinterpret_cast<char*>(bytes);
        char* const end = compose(line);
        std::memcpy(end, "\r\n", 2);
        const auto n = static_cast<std::size_t>(end + 2 - line);
        const std::size_t looked_at = std::min(open, n - 2);
        return plain_ascii({end - looked_at, looked_at}) || watched({line, n}) ? n : 0;
      });
      return;
    }
    if (state_ != State::kAsIs) {
      begin_line();
      std::array<char, kMost> line;
      const char* const end = compose(line.data());
      write({line.data(), static_cast<std::size_t>(end - line.data())});
      end_line();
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
  void begin_line() {
    if (state_ == State::kWatching) {
      state_ = State::kHolding;  // a line in pieces is held
    }
    if (state_ == State::kHolding) {
      hold_line_start();
    } else {
      bytes_.begin_unit();
    }
  }
  void write(std::string_view s) {
    switch (state_) {
      case State::kAsIs:
        bytes_.write(s);
        break;
      case State::kUtf8:
        write_utf8(s);
        break;
      case State::kHolding:
      case State::kWatching:
        hold(s);
        break;
    }
  }
  void put(char c) {
    if (state_ == State::kAsIs) {
      bytes_.put(c);
    } else {
      write({&c, 1});
    }
  }
  void write_number(std::int64_t value);
  void end_line() {
    write("\r\n");
    if (state_ == State::kHolding) {
      line_held();
    }
  }

  void close();

  // At a fatal stop the held lines go out as they stand (nothing is decided, nothing noted),
  // before what the stop reports, and then the buffer.
  bool flush_for_exit(int& number, std::uint64_t& offset, std::string& diagnostic) override;

  // The most bytes a line may take (longer ones decide at once).
  static constexpr std::size_t kLongestHeldLine = 4096;

 private:
  // kWatching: the first kUtf8Window bytes, all below 128, have gone out; lines go out as they
  // are until one holds a byte above 127, which is then held.
  enum class State : std::uint8_t { kAsIs, kUtf8, kHolding, kWatching };
  struct Held;

  void write_utf8(std::string_view s);
  void hold(std::string_view s);
  void hold_line_start();
  // After each held line: the held ASCII lines go out once kUtf8Window of them are held, and
  // the way of writing is decided once kUtf8Window bytes from the first byte above 127 are.
  void line_held();
  // A line made in place while watching that is not plain ASCII (it holds a byte above 127 or
  // a Ctrl-Z): true when it goes out as it is; false when it holds a byte above 127 and is held
  // instead.
  bool watched(std::string_view line);
  void decide(bool more);
  // Writes out the held lines, as they are or in UTF-8.
  void release();

  std::array<std::uint8_t, kBufferSize> buffer_;
  // A line is at least its line end, two bytes, unless it is the last in the buffer.
  std::array<std::uint32_t, marks_for(kBufferSize, 2)> marks_;
  ByteWriter bytes_;
  State state_ = State::kAsIs;
  std::string path_;
  std::unique_ptr<Held> held_;  // kDecide: the lines held, until the way of writing is known
};

}  // namespace menu
