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

#include "formats/byte_io.h"

namespace menu {

class TextSource {
 public:
  // `path` names the file in the diagnostic of a failed read.
  TextSource(std::FILE* file, bool utf8, std::string_view path = {})
      : raw_(file, path), utf8_(utf8) {}

  // The stored bytes from the read position on, as many as are at hand; empty only at the end
  // of the file.
  std::basic_string_view<std::uint8_t> available() {
    return plain() ? raw_.available() : decoded_available();
  }
  // The next stored byte, or -1 at the end of the file.
  int peek() {
    if (plain()) {
      return raw_.peek();
    }
    const auto chunk = decoded_available();
    return chunk.empty() ? -1 : chunk[0];
  }
  // Moves past n of the bytes available() gave.
  void skip(std::size_t n) {
    if (plain()) {
      raw_.skip(n);
    } else {
      pos_ += n;
    }
  }

  // How many stored bytes lie before the read position.
  std::uint64_t position() const { return plain() ? raw_.offset() : stored_base_ + pos_; }
  // The file offset of the next stored byte: where it begins in the file as written.
  std::uint64_t offset() const {
    return plain() ? raw_.offset() : pos_ < end_ ? block_offset_ + from_[pos_] : end_offset_;
  }

  void close() { raw_.close(); }

 private:
  enum class Encoding : std::uint8_t { kUndecided, kCodePage437, kUtf8, kUtf16LE, kUtf16BE };
  enum class Stop : std::uint8_t { kNone, kEnd, kBadSequence };

  bool plain() const { return encoding_ == Encoding::kCodePage437; }

  std::basic_string_view<std::uint8_t> decoded_available() {
    if (pos_ == end_) {
      if (encoding_ == Encoding::kUndecided) {
        decide_encoding();
        if (plain()) {
          return raw_.available();
        }
      }
      decode_block();
    }
    return {stored_.data() + pos_, end_ - pos_};
  }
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

  // Unicode files: a block of stored bytes and where each begins in the file, relative to
  // block_offset_. Untouched (and so never resident) for a code page 437 file.
  std::array<std::uint8_t, kBufferSize> stored_;
  std::array<std::uint32_t, kBufferSize> from_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t stored_base_ = 0;   // stored bytes before stored_[0]
  std::uint64_t block_offset_ = 0;  // file offset of stored_[0]
  std::uint64_t end_offset_ = 0;    // file offset where the block's decoding stopped
};

}  // namespace menu
