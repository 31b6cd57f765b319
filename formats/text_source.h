// TextSource: the bytes of a text file as the reading rules see them, its stored bytes: code
// page 437, whatever the file is written in. How a file is read:
// - a file that begins with the mark EF BB BF is UTF-8 (the mark skipped); one that begins with
//   FF FE (FE FF) is UTF-16 little-endian (big-endian) when one of the first 256 characters
//   after the mark is below U+0100, with --utf8 too;
// - any other file is, with --utf8, UTF-8; without it, UTF-8 when its bytes from its first byte
//   above 127 on, kUtf8Window of them, are UTF-8 of characters code page 437 has (see
//   reads_as_utf8()), else code page 437, its bytes handed out as they are. The bytes before
//   that first byte read the same either way, so they are handed out before it is decided;
// - with --cp437 every file is code page 437, marks included.
// A sequence that is not UTF-8 or UTF-16, or a character code page 437 lacks, is a fatal I/O
// error (EILSEQ) at the file offset of its first byte, once the reader comes to it; nothing
// after a Ctrl-Z is decoded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "system/byte_io.h"
#include "system/command_line.h"
#include "system/diagnostics.h"

namespace menu {

// The end of a DOS text file: nothing after it is read.
inline constexpr char kCtrlZ = '\x1A';

using Bytes = std::basic_string_view<std::uint8_t>;

// How many bytes, from a file's first byte above 127, decide whether a file without a mark is
// UTF-8.
inline constexpr std::size_t kUtf8Window = 64 * 1024;
static_assert(kBufferSize >= kUtf8Window, "the reader holds the window at once");
// How many characters after a UTF-16 mark are looked at for one below U+0100.
inline constexpr std::size_t kUtf16Sample = 256;

enum class Mark : std::uint8_t { kNone, kUtf8, kUtf16LE, kUtf16BE };
// The mark a file's first bytes begin with (all of them, or the first 2 + 2 * kUtf16Sample): a
// UTF-16 mark only when one of the kUtf16Sample characters after it is below U+0100.
Mark mark_of(Bytes first);
// True when `window`, the bytes of a file from its first byte above 127 on, is UTF-8 of
// characters code page 437 has up to its end or its first Ctrl-Z. A sequence cut by the
// window's end counts as UTF-8 when `more` (the file goes on past the window); one cut by the
// file's end or a Ctrl-Z does not.
bool reads_as_utf8(Bytes window, bool more);
// The number of bytes before the first one above 127.
std::size_t first_high_byte(Bytes bytes);

// Where the next stored byte stands: the text reader's line and column, for the diagnostic of a
// bad sequence.
class Locator {
 public:
  virtual Place place_of_next() const = 0;

 protected:
  ~Locator() = default;
};

class TextSource {
 public:
  // `path` names the file in the diagnostic of a failed read; `locator`, when given, places it.
  TextSource(std::FILE* file, TextMode mode, std::string_view path = {},
             const Locator* locator = nullptr)
      : raw_(file, path), mode_(mode), locator_(locator) {}

  // The stored bytes from the read position on, as many as are at hand; empty only at the end
  // of the file.
  Bytes available() {
    if (pos_ == end_) {
      next_window();
    }
    return {pos_, static_cast<std::size_t>(end_ - pos_)};
  }
  // The next stored byte, or -1 at the end of the file.
  int peek() { return pos_ != end_ || next_window() ? *pos_ : -1; }
  // Moves past n of the bytes available() gave.
  void skip(std::size_t n) { pos_ += n; }

  // Before anything is read: the file's first bytes as they will be read for line ends (up to
  // a buffer load: stored bytes of a file with a mark, else the bytes as written).
  Bytes first_bytes();

  // How many stored bytes lie before the read position.
  std::uint64_t position() const {
    return window_position_ + static_cast<std::size_t>(pos_ - begin_);
  }
  // The file offset of the next stored byte: where it begins in the file as written.
  std::uint64_t offset() const {
    const auto i = static_cast<std::size_t>(pos_ - begin_);
    if (encoding_ == Encoding::kCodePage437 || encoding_ == Encoding::kAsciiSoFar) {
      return window_offset_ + i;
    }
    return pos_ != end_ ? window_offset_ + from_[i] : end_offset_;
  }
  // True once the file is known to be UTF-8 or UTF-16.
  bool unicode() const {
    return encoding_ == Encoding::kUtf8 || encoding_ == Encoding::kUtf16LE ||
           encoding_ == Encoding::kUtf16BE;
  }
  // The warnings quote this file's text: in UTF-8 once it is known to be UTF-8 or UTF-16.
  void quote_in_its_encoding() { quoted_ = true; }

  void close() { raw_.close(); }

 private:
  enum class Encoding : std::uint8_t {
    kUndecided,
    kAsciiSoFar,  // no mark, no option: no byte above 127 met yet
    kCodePage437,
    kUtf8,
    kUtf16LE,
    kUtf16BE,
  };
  // Why a file is read as UTF-8 or UTF-16, for the diagnostic of a bad sequence.
  enum class Why : std::uint8_t { kMark, kFound, kOption };
  enum class Stop : std::uint8_t { kNone, kEnd, kBadSequence };

  // Moves the window [begin_, end_) on to the next stored bytes: the reader's next buffer load
  // of a code page 437 file (up to the first byte above 127 while it is undecided), the next
  // decoded block of a Unicode one. False at the end.
  bool next_window();
  // Decides the encoding from the file's first bytes, or that it waits for a byte above 127.
  void decide_encoding();
  // At the first byte above 127 of a file without a mark: UTF-8 or code page 437.
  void decide_at_high_byte();
  void set_encoding(Encoding encoding, Why why);
  // The next block of stored bytes: up to the end of the file, a Ctrl-Z, a bad sequence or a
  // full block. At the bad sequence itself, the fatal error.
  void decode_block();
  // The fatal error at a bad sequence (EILSEQ), with its file offset and its place.
  [[noreturn]] void bad_sequence() const;
  // The bad sequence's character ("U+2713 (✓)") or bytes ("the bytes C3 28 are").
  std::string bad_text() const;
  // Why the file is read as it is ("its mark EF BB BF").
  std::string_view why_text() const;
  // Copies the run of characters below 128 (but Ctrl-Z) that starts at the read position into
  // stored_ from `n` on, as far as the bytes at hand and the block's room go, each with where
  // it begins, and moves past them: the bytes of UTF-8, the low bytes of UTF-16's units. Each
  // is what the decoder would have made of it, a character at a time. Returns how many.
  std::size_t copy_ascii_run(std::size_t n);
  // The stored byte of the next character, -1 at the end of the file, -2 for a bad sequence
  // (its bytes in bad_, the character in bad_character_ when it is one code page 437 lacks).
  int decode_utf8();
  int decode_utf16();
  void note_bad(int byte) {
    if (byte >= 0 && bad_size_ < bad_.size()) {
      bad_[bad_size_++] = static_cast<std::uint8_t>(byte);
    }
  }

  ByteReader raw_;
  TextMode mode_;
  const Locator* locator_;
  bool quoted_ = false;
  Encoding encoding_ = Encoding::kUndecided;
  Why why_ = Why::kMark;
  Stop stop_ = Stop::kNone;
  // The bad sequence met: its bytes, and the character they form, or none.
  std::array<std::uint8_t, 4> bad_{};
  std::size_t bad_size_ = 0;
  char32_t bad_character_ = 0;
  bool bad_is_character_ = false;

  // The stored bytes at hand: in the reader's buffer, or in stored_.
  const std::uint8_t* begin_ = nullptr;
  const std::uint8_t* pos_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  const std::uint8_t* load_end_ = nullptr;  // a code page 437 window: the end of its load
  std::uint64_t window_position_ = 0;       // stored bytes before begin_
  std::uint64_t window_offset_ = 0;         // file offset of *begin_

  // Unicode files: a block of stored bytes and where each begins in the file, relative to
  // window_offset_. Untouched for a code page 437 file.
  std::array<std::uint8_t, kBufferSize> stored_;
  std::array<std::uint32_t, kBufferSize> from_;
  std::uint64_t end_offset_ = 0;  // file offset where the block's decoding stopped
};

}  // namespace menu
