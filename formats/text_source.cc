// Decoding UTF-8 and UTF-16 text files into code page 437 bytes.
#include "formats/text_source.h"

#include <cerrno>

#include "formats/code_page_437.h"
#include "system/diagnostics.h"
#include "system/fatal.h"

namespace menu {
namespace {

constexpr int kEnd = -1;
constexpr int kBad = -2;
constexpr std::uint8_t kCtrlZ = 0x1A;
// How many characters after a UTF-16 mark are looked at for one below U+0100.
constexpr std::size_t kUtf16Sample = 256;

bool starts_with(std::basic_string_view<std::uint8_t> chunk, std::string_view mark) {
  return chunk.size() >= mark.size() &&
         std::string_view(reinterpret_cast<const char*>(chunk.data()), mark.size()) == mark;
}

// True when one of the first kUtf16Sample characters after the mark has a high byte of 0.
bool holds_a_low_character(std::basic_string_view<std::uint8_t> chunk, std::size_t high) {
  // The bound keeps both bytes of character i inside the chunk, so a file shorter than the sample
  // is judged by the whole characters it has. FF FE 41 00 passes at i = 0: with `high` 1, chunk[3]
  // is 0.
  for (std::size_t i = 0; i < kUtf16Sample && 2 + 2 * i + 1 < chunk.size(); ++i) {
    if (chunk[2 + 2 * i + high] == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The marks are compared in the buffer without taking a byte, so in a file with no accepted mark
// the first bytes remain as text.
void TextSource::decide_encoding() {
  const auto chunk = raw_.available();  // the file's first bytes
  if (starts_with(chunk, "\xEF\xBB\xBF")) {
    raw_.skip(3);
    encoding_ = Encoding::kUtf8;
  } else if (utf8_) {
    // Comes before the UTF-16 tests, so the caller's choice of UTF-8 outranks their marks.
    encoding_ = Encoding::kUtf8;
  } else if (starts_with(chunk, "\xFF\xFE") && holds_a_low_character(chunk, 1)) {
    raw_.skip(2);
    encoding_ = Encoding::kUtf16LE;
  } else if (starts_with(chunk, "\xFE\xFF") && holds_a_low_character(chunk, 0)) {
    raw_.skip(2);
    encoding_ = Encoding::kUtf16BE;
  } else {
    encoding_ = Encoding::kCodePage437;
  }
  // Past any mark, so the first decoded window starts at the file offset of its first character.
  end_offset_ = raw_.offset();
}

// Returns a code page 437 byte, kEnd, or kBad. A failure may leave part of the sequence taken, so
// decode_block() notes the offset before each call.
int TextSource::decode_utf8() {
  int b = raw_.peek();
  if (b < 0) {
    return kEnd;
  }
  raw_.skip(1);
  if (b < 0x80) {
    return b;
  }
  int more = 0;
  char32_t c = 0;
  char32_t least = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    more = 1;
    c = static_cast<char32_t>(b & 0x1F);
    least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    more = 2;
    c = static_cast<char32_t>(b & 0x0F);
    least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    more = 3;
    c = static_cast<char32_t>(b & 0x07);
    least = 0x10000;
  } else {
    return kBad;
  }
  for (; more > 0; --more) {
    b = raw_.peek();
    if (b < 0 || (b & 0xC0) != 0x80) {
      return kBad;
    }
    raw_.skip(1);
    // Each continuation byte adds six bits: E2 95 90 goes 0x2, 0x95, 0x2550.
    c = c << 6 | static_cast<char32_t>(b & 0x3F);
  }
  // `least` refuses overlong forms: E0 80 AF gives 0x2F, below 0x800.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return kBad;
  }
  const int stored = code_page_437_byte(c);
  return stored < 0 ? kBad : stored;
}

int TextSource::decode_utf16() {
  const int first = raw_.peek();
  if (first < 0) {
    return kEnd;
  }
  raw_.skip(1);
  const int second = raw_.peek();
  if (second < 0) {
    return kBad;  // half a character at the end
  }
  raw_.skip(1);
  // The bytes 50 25 make U+2550 in little-endian order.
  const char32_t c = encoding_ == Encoding::kUtf16LE ? static_cast<char32_t>(first | second << 8)
                                                     : static_cast<char32_t>(first << 8 | second);
  // A surrogate is half of a character beyond U+FFFF, which code page 437 lacks, or none at all.
  if (c >= 0xD800 && c <= 0xDFFF) {
    return kBad;
  }
  const int stored = code_page_437_byte(c);
  return stored < 0 ? kBad : stored;
}

bool TextSource::next_window() {
  // Must come before begin_ and end_ change: it adds the length of the window being left.
  window_position_ += static_cast<std::size_t>(end_ - begin_);
  if (encoding_ == Encoding::kUndecided) {
    decide_encoding();
  }
  if (encoding_ == Encoding::kCodePage437) {
    const auto chunk = raw_.available();
    window_offset_ = raw_.offset();
    raw_.skip(chunk.size());  // the window holds them until the next buffer load
    begin_ = pos_ = chunk.data();
    end_ = begin_ + chunk.size();
  } else {
    decode_block();
    begin_ = pos_ = stored_.data();
  }
  return pos_ != end_;
}

void TextSource::bad_sequence() const {
  fatal_io_error(EILSEQ, end_offset_,
                 program_diagnostic(Message::kBadSequence,
                                    {raw_.path(), std::to_string(end_offset_),
                                     encoding_ == Encoding::kUtf8 ? "UTF-8" : "UTF-16"}));
}

// A bad sequence ends the block but is reported only once the characters before it have been
// handed out, on the next call. After Stop::kEnd the loop does not run and the window is empty.
void TextSource::decode_block() {
  if (stop_ == Stop::kBadSequence) {
    bad_sequence();
  }
  std::size_t n = 0;
  window_offset_ = end_offset_;
  while (stop_ == Stop::kNone && n < stored_.size()) {
    const std::uint64_t at = raw_.offset();
    const int stored = encoding_ == Encoding::kUtf8 ? decode_utf8() : decode_utf16();
    if (stored < 0) {
      stop_ = stored == kEnd ? Stop::kEnd : Stop::kBadSequence;
      // Where the failed sequence starts, not where decoding gave up; bad_sequence() reports this
      // offset.
      end_offset_ = at;
      break;
    }
    stored_[n] = static_cast<std::uint8_t>(stored);
    // Kept relative to the window's start, since one character may take several file bytes.
    from_[n] = static_cast<std::uint32_t>(at - window_offset_);
    ++n;
    end_offset_ = raw_.offset();
    // The Ctrl-Z itself is stored, so the reader of the window still meets it.
    if (stored == kCtrlZ) {
      stop_ = Stop::kEnd;  // nothing after a Ctrl-Z is read
    }
  }
  end_ = stored_.data() + n;
  // With nothing to hand out first, an empty window would pass for the end of the file.
  if (n == 0 && stop_ == Stop::kBadSequence) {
    bad_sequence();
  }
}

}  // namespace menu
