// Deciding how a text file is written, and decoding UTF-8 and UTF-16 files into code page 437
// bytes.
#include "formats/text_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "formats/ascii_run.h"
#include "system/code_page_437.h"
#include "system/console.h"
#include "system/fatal.h"

namespace menu {
namespace {

constexpr int kEnd = -1;
constexpr int kBad = -2;

bool starts_with(Bytes chunk, std::string_view mark) {
  return chunk.size() >= mark.size() &&
         std::string_view(reinterpret_cast<const char*>(chunk.data()), mark.size()) == mark;
}

// True when one of the first kUtf16Sample characters after the mark has a high byte of 0.
bool holds_a_low_character(Bytes chunk, std::size_t high) {
  for (std::size_t i = 0; i < kUtf16Sample && 2 + 2 * i + 1 < chunk.size(); ++i) {
    if (chunk[2 + 2 * i + high] == 0) {
      return true;
    }
  }
  return false;
}

// The first byte of a UTF-8 sequence above 127: how many continuation bytes follow, the bits it
// gives and the least character the sequence may stand for. False for a byte that begins none.
bool utf8_lead(int b, int& more, char32_t& c, char32_t& least) {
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
    return false;
  }
  return true;
}

bool is_continuation(int b) { return b >= 0 && (b & 0xC0) == 0x80; }

// A whole sequence's character is a character: not overlong, not a surrogate, not past U+10FFFF.
bool is_character(char32_t c, char32_t least) {
  return c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// A character that a diagnostic shows as itself beside its number: none of the controls, the
// marks that change the way text runs, or the noncharacters.
bool shows(char32_t c) {
  return c >= 0xA0 && c != 0xAD && !(c >= 0x200B && c <= 0x200F) && !(c >= 0x2028 && c <= 0x202E) &&
         !(c >= 0x2060 && c <= 0x206F) && c != 0xFEFF && !(c >= 0xFFF0 && c <= 0xFFFF) &&
         (c & 0xFFFE) != 0xFFFE;
}

void append_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

Mark mark_of(Bytes first) {
  if (starts_with(first, "\xEF\xBB\xBF")) {
    return Mark::kUtf8;
  }
  if (starts_with(first, "\xFF\xFE") && holds_a_low_character(first, 1)) {
    return Mark::kUtf16LE;
  }
  if (starts_with(first, "\xFE\xFF") && holds_a_low_character(first, 0)) {
    return Mark::kUtf16BE;
  }
  return Mark::kNone;
}

bool reads_as_utf8(Bytes window, bool more) {
  std::size_t n = window.size();
  if (const void* z = std::memchr(window.data(), kCtrlZ, n); z != nullptr) {
    n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - window.data());
    more = false;  // a sequence cut by the Ctrl-Z is cut for good
  }
  std::size_t i = 0;
  while (i < n) {
    const int b = window[i++];
    if (b < 0x80) {
      continue;
    }
    int follow = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (!utf8_lead(b, follow, c, least)) {
      return false;
    }
    for (; follow > 0; --follow, ++i) {
      if (i == n) {
        return more;  // cut by the window's end: UTF-8 as far as it goes
      }
      if (!is_continuation(window[i])) {
        return false;
      }
      c = c << 6 | static_cast<char32_t>(window[i] & 0x3F);
    }
    if (!is_character(c, least) || code_page_437_byte(c) < 0) {
      return false;
    }
  }
  return true;
}

std::size_t first_high_byte(Bytes bytes) {
  std::size_t i = 0;
  // Eight at a time while they are all below 128.
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, bytes.data() + i, 8);
    if ((eight & 0x8080808080808080U) != 0) {
      break;
    }
  }
  while (i < bytes.size() && bytes[i] < 0x80) {
    ++i;
  }
  return i;
}

void TextSource::set_encoding(Encoding encoding, Why why) {
  encoding_ = encoding;
  why_ = why;
  if (quoted_ && unicode()) {
    quote_in_utf8();
  }
}

namespace {

// Whether every second byte of the first line (of the bytes at hand, up to its first CR or LF)
// is 00 and the others are not: UTF-16, little- or big-endian, without its mark. Two
// characters at least.
bool looks_like_utf16(Bytes first) {
  constexpr std::size_t kSample = 256;
  first = first.substr(0, kSample);
  std::size_t end = 0;
  while (end < first.size() && first[end] != '\r' && first[end] != '\n') {
    ++end;
  }
  // Little-endian: "7\0 \0" before "\r\0"; big-endian: "\07\0 " before "\0\r", whose 00
  // is left out.
  const bool big = end % 2 == 1;
  const Bytes line = first.substr(0, big ? end - 1 : end);
  if (line.size() < 4) {
    return false;
  }
  for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
    const std::uint8_t low = big ? line[i + 1] : line[i];
    const std::uint8_t high = big ? line[i] : line[i + 1];
    if (high != 0 || low == 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

void TextSource::decide_encoding() {
  if (mode_ == TextMode::kCodePage437) {
    encoding_ = Encoding::kCodePage437;
    return;
  }
  switch (mark_of(raw_.available())) {  // the file's first bytes
    case Mark::kUtf8:
      raw_.skip(3);
      set_encoding(Encoding::kUtf8, Why::kMark);
      break;
    case Mark::kUtf16LE:
      raw_.skip(2);
      set_encoding(Encoding::kUtf16LE, Why::kMark);
      break;
    case Mark::kUtf16BE:
      raw_.skip(2);
      set_encoding(Encoding::kUtf16BE, Why::kMark);
      break;
    case Mark::kNone:
      if (locator_ != nullptr && looks_like_utf16(raw_.available())) {
        tell(locator_->place_of_next(), Kind::kNote, Message::kLooksLikeUtf16);
      }
      if (mode_ == TextMode::kUtf8) {
        set_encoding(Encoding::kUtf8, Why::kOption);
      } else {
        encoding_ = Encoding::kAsciiSoFar;
      }
      break;
  }
  end_offset_ = raw_.offset();
}

void TextSource::decide_at_high_byte() {
  const Bytes window = raw_.look_ahead();  // from the first byte above 127 on
  if (reads_as_utf8(window, window.size() == kUtf8Window)) {
    set_encoding(Encoding::kUtf8, Why::kFound);
  } else {
    encoding_ = Encoding::kCodePage437;
  }
  end_offset_ = raw_.offset();
}

Bytes TextSource::first_bytes() {
  if (encoding_ == Encoding::kUndecided) {
    decide_encoding();
  }
  if (encoding_ != Encoding::kAsciiSoFar && encoding_ != Encoding::kCodePage437) {
    return available();
  }
  if (begin_ == nullptr) {
    return raw_.available();
  }
  // The first window is open, and the buffer load it came from is still at hand.
  return {begin_, static_cast<std::size_t>(load_end_ - begin_)};
}

int TextSource::decode_utf8() {
  int b = raw_.peek();
  if (b < 0) {
    return kEnd;
  }
  raw_.skip(1);
  if (b < 0x80) {
    return b;
  }
  bad_size_ = 0;
  note_bad(b);
  int more = 0;
  char32_t c = 0;
  char32_t least = 0;
  if (!utf8_lead(b, more, c, least)) {
    return kBad;
  }
  for (; more > 0; --more) {
    b = raw_.peek();
    note_bad(b);
    if (!is_continuation(b)) {
      return kBad;
    }
    raw_.skip(1);
    c = c << 6 | static_cast<char32_t>(b & 0x3F);
  }
  if (!is_character(c, least)) {
    return kBad;
  }
  const int stored = code_page_437_byte(c);
  if (stored < 0) {
    bad_character_ = c;
    bad_is_character_ = true;
    return kBad;
  }
  return stored;
}

int TextSource::decode_utf16() {
  const int first = raw_.peek();
  if (first < 0) {
    return kEnd;
  }
  raw_.skip(1);
  const int second = raw_.peek();
  bad_size_ = 0;
  note_bad(first);
  if (second < 0) {
    return kBad;  // half a character at the end
  }
  raw_.skip(1);
  const bool le = encoding_ == Encoding::kUtf16LE;
  const auto unit = [le](int a, int b) {
    return le ? static_cast<char32_t>(a | b << 8) : static_cast<char32_t>(a << 8 | b);
  };
  const char32_t c = unit(first, second);
  if (c < 0xD800 || c > 0xDFFF) {
    const int stored = code_page_437_byte(c);
    if (stored < 0) {
      bad_character_ = c;
      bad_is_character_ = true;
    }
    return stored < 0 ? kBad : stored;
  }
  // A surrogate: with the low one after it, a character beyond U+FFFF, which code page 437
  // lacks; else half of a character.
  note_bad(second);
  const int third = raw_.peek();
  if (c <= 0xDBFF && third >= 0) {
    raw_.skip(1);
    const int fourth = raw_.peek();
    const char32_t low = fourth < 0 ? 0 : unit(third, fourth);
    if (low >= 0xDC00 && low <= 0xDFFF) {
      bad_character_ = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      bad_is_character_ = true;
    }
  }
  return kBad;
}

bool TextSource::next_window() {
  window_position_ += static_cast<std::size_t>(end_ - begin_);
  begin_ = pos_ = end_;  // an empty window until the next: a stop on the way sees the position
  if (encoding_ == Encoding::kUndecided) {
    decide_encoding();
  }
  if (encoding_ == Encoding::kAsciiSoFar) {
    const auto chunk = raw_.available();
    const std::size_t ascii = first_high_byte(chunk);
    if (std::memchr(chunk.data(), kCtrlZ, ascii) != nullptr) {
      // The file ends before a byte above 127: it reads the same either way.
      encoding_ = Encoding::kCodePage437;
    } else if (ascii != 0 || chunk.empty()) {
      window_offset_ = raw_.offset();
      raw_.skip(ascii);  // as in a code page 437 file, up to the byte above 127
      begin_ = pos_ = chunk.data();
      load_end_ = chunk.data() + chunk.size();
      end_ = begin_ + ascii;
      return pos_ != end_;
    } else {
      decide_at_high_byte();
    }
  }
  if (encoding_ == Encoding::kCodePage437) {
    const auto chunk = raw_.available();
    window_offset_ = raw_.offset();
    raw_.skip(chunk.size());  // the window holds them until the next buffer load
    begin_ = pos_ = chunk.data();
    load_end_ = chunk.data() + chunk.size();
    end_ = begin_ + chunk.size();
  } else {
    decode_block();
    begin_ = pos_ = stored_.data();
  }
  return pos_ != end_;
}

std::string TextSource::bad_text() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string what;
  if (bad_is_character_) {
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(bad_character_));
    what = number;
    if (shows(bad_character_)) {
      what += " (";
      append_utf8(bad_character_, what);
      what += ')';
    }
    return what;
  }
  what = bad_size_ == 1 ? "the byte " : "the bytes ";
  for (std::size_t i = 0; i < bad_size_; ++i) {
    what += kHex[bad_[i] >> 4];
    what += kHex[bad_[i] & 15];
    what += i + 1 < bad_size_ ? " " : "";
  }
  what += bad_size_ == 1 ? " is" : " are";
  return what;
}

std::string_view TextSource::why_text() const {
  switch (why_) {
    case Why::kFound:
      return "its bytes from the first one above 127 on are UTF-8";
    case Why::kOption:
      return "--utf8";
    case Why::kMark:
      break;
  }
  switch (encoding_) {
    case Encoding::kUtf16LE:
      return "its mark FF FE";
    case Encoding::kUtf16BE:
      return "its mark FE FF";
    default:
      return "its mark EF BB BF";
  }
}

void TextSource::bad_sequence() const {
  Place place;
  if (locator_ != nullptr) {
    place = locator_->place_of_next();
  } else {
    place.path = raw_.path();
  }
  const std::string what = bad_text();
  const bool utf8 = encoding_ == Encoding::kUtf8;
  const std::string_view read_as = utf8                              ? "UTF-8"
                                   : encoding_ == Encoding::kUtf16LE ? "UTF-16 little-endian"
                                                                     : "UTF-16 big-endian";
  const std::string_view way_out = why_ == Why::kOption
                                       ? "drop --utf8, or give --cp437, to read it byte for byte"
                                       : "--cp437 reads it byte for byte";
  const std::string line =
      bad_is_character_
          ? diagnostic(place, Kind::kError, Message::kLacksCharacter,
                       {what, read_as, why_text(), way_out})
          : diagnostic(place, Kind::kError, Message::kBadSequence,
                       {what, utf8 ? "UTF-8" : "UTF-16", read_as, why_text(), way_out});
  fatal_io_error(EILSEQ, end_offset_, line);
}

std::size_t TextSource::copy_ascii_run(std::size_t n) {
  const Bytes at_hand = raw_.available();
  const auto from = static_cast<std::uint32_t>(raw_.offset() - window_offset_);
  const std::size_t room = stored_.size() - n;
  std::uint8_t* const stored = stored_.data() + n;
  std::uint32_t* const starts = from_.data() + n;
  const std::uint8_t* const bytes = at_hand.data();
  // First how long the run is (formats/ascii_run.h), then its bytes and their starts, each a
  // loop of its own.
  std::size_t count = 0;
  if (encoding_ == Encoding::kUtf8) {
    count = ascii_run::length(bytes, std::min(at_hand.size(), room), ascii_run::Units::kUtf8);
    std::memcpy(stored, bytes, count);
    for (std::size_t i = 0; i < count; ++i) {
      starts[i] = from + static_cast<std::uint32_t>(i);
    }
    raw_.skip(count);
  } else {
    // Whole units only: a unit cut by the end of the bytes at hand is the decoder's.
    const bool little = encoding_ == Encoding::kUtf16LE;
    count = ascii_run::length(bytes, std::min(at_hand.size() / 2, room),
                              little ? ascii_run::Units::kUtf16LE : ascii_run::Units::kUtf16BE);
    const std::uint8_t* const low_bytes = bytes + (little ? 0 : 1);
    for (std::size_t i = 0; i < count; ++i) {
      stored[i] = low_bytes[2 * i];
      starts[i] = from + static_cast<std::uint32_t>(2 * i);
    }
    raw_.skip(2 * count);
  }
  if (count != 0) {
    end_offset_ = raw_.offset();
  }
  return count;
}

void TextSource::decode_block() {
  if (stop_ == Stop::kBadSequence) {
    bad_sequence();
  }
  std::size_t n = 0;
  window_offset_ = end_offset_;
  while (stop_ == Stop::kNone && n < stored_.size()) {
    n += copy_ascii_run(n);
    if (n == stored_.size()) {
      break;
    }
    const std::uint64_t at = raw_.offset();
    const int stored = encoding_ == Encoding::kUtf8 ? decode_utf8() : decode_utf16();
    if (stored < 0) {
      stop_ = stored == kEnd ? Stop::kEnd : Stop::kBadSequence;
      end_offset_ = at;
      break;
    }
    stored_[n] = static_cast<std::uint8_t>(stored);
    from_[n] = static_cast<std::uint32_t>(at - window_offset_);
    ++n;
    end_offset_ = raw_.offset();
    if (stored == kCtrlZ) {
      stop_ = Stop::kEnd;  // nothing after a Ctrl-Z is read
    }
  }
  end_ = stored_.data() + n;
  if (n == 0 && stop_ == Stop::kBadSequence) {
    bad_sequence();
  }
}

}  // namespace menu
