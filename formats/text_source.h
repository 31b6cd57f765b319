// TextSource: the bytes of a text file as the reading rules see them, its stored bytes: code
// page 437, whatever the file is written in. A file that begins with the mark EF BB BF is
// UTF-8; one that begins with FF FE (FE FF) is UTF-16 little-endian (big-endian) when one of
// the first 256 characters after the mark is below U+0100; with --utf8 every file is UTF-8
// (a mark skipped). Any other file is code page 437 and its bytes are handed out as they are.
// A sequence that is not UTF-8 or UTF-16, or a character code page 437 lacks, is a fatal I/O
// error (EILSEQ) at the file offset of its first byte, once the reader comes to it; nothing
// after a Ctrl-Z is decoded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "system/byte_io.h"

namespace menu {

class TextSource {
 public:
  // `path` names the file in the diagnostic of a failed read.
  TextSource(std::FILE* file, bool utf8, std::string_view path = {})
      : raw_(file, path), utf8_(utf8) {}

  // The stored bytes from the read position on, as many as are at hand; empty only at the end
  // of the file.
  std::basic_string_view<std::uint8_t> available() {
    if (pos_ == end_) {
      next_window();
    }
    return {pos_, static_cast<std::size_t>(end_ - pos_)};
  }
  // The next stored byte, or -1 at the end of the file.
  int peek() { return pos_ != end_ || next_window() ? *pos_ : -1; }
  // Moves past n of the bytes available() gave.
  void skip(std::size_t n) { pos_ += n; }

  // How many stored bytes lie before the read position.
  std::uint64_t position() const {
    return window_position_ + static_cast<std::size_t>(pos_ - begin_);
  }
  // The file offset of the next stored byte: where it begins in the file as written.
  std::uint64_t offset() const {
    const auto i = static_cast<std::size_t>(pos_ - begin_);
    if (encoding_ == Encoding::kCodePage437) {
      return window_offset_ + i;
    }
    return pos_ != end_ ? window_offset_ + from_[i] : end_offset_;
  }

  void close() { raw_.close(); }

 private:
  enum class Encoding : std::uint8_t { kUndecided, kCodePage437, kUtf8, kUtf16LE, kUtf16BE };
  enum class Stop : std::uint8_t { kNone, kEnd, kBadSequence };

  // Moves the window [begin_, end_) on to the next stored bytes: the reader's next buffer load
  // of a code page 437 file, the next decoded block of a Unicode one. False at the end.
  bool next_window();
  // Decides the encoding from the file's first bytes.
  void decide_encoding();
  // The next block of stored bytes: up to the end of the file, a Ctrl-Z, a bad sequence or a
  // full block. At the bad sequence itself, the fatal error.
  void decode_block();
  // The fatal error at a bad sequence (EILSEQ), with its file offset.
  [[noreturn]] void bad_sequence() const;
  // The stored byte of the next character, -1 at the end of the file, -2 for a bad sequence.
  int decode_utf8();
  int decode_utf16();

  ByteReader raw_;
  bool utf8_;
  Encoding encoding_ = Encoding::kUndecided;
  Stop stop_ = Stop::kNone;

  // The stored bytes at hand: in the reader's buffer, or in stored_.
  const std::uint8_t* begin_ = nullptr;
  const std::uint8_t* pos_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::uint64_t window_position_ = 0;  // stored bytes before begin_
  std::uint64_t window_offset_ = 0;    // file offset of *begin_

  // Unicode files: a block of stored bytes and where each begins in the file, relative to
  // window_offset_. Untouched (and so never resident) for a code page 437 file.
  std::array<std::uint8_t, kBufferSize> stored_;
  std::array<std::uint32_t, kBufferSize> from_;
  std::uint64_t end_offset_ = 0;  // file offset where the block's decoding stopped
};

}  // namespace menu
