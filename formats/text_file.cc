// Reading and writing lines of the display and command files.
#include "formats/text_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "system/console.h"

namespace menu {
namespace {

// The position of the first `c` among the first `n` bytes of `chunk`, or n.
std::size_t end_of(std::basic_string_view<std::uint8_t> chunk, std::size_t n, char c) {
  const void* found = std::memchr(chunk.data(), c, n);
  return found == nullptr
             ? n
             : static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - chunk.data());
}

// The first LF in [from, end) whose byte before is not a CR, or end; the byte before `from` is
// a CR when `cr_before` is set. With CR LF line ends the LFs are one a line apart, and each is
// found by memchr.
const std::uint8_t* find_bare_lf(const std::uint8_t* from, const std::uint8_t* end,
                                 bool cr_before) {
  for (const std::uint8_t* p = from; p != end; ++p) {
    p = static_cast<const std::uint8_t*>(std::memchr(p, kLF, static_cast<std::size_t>(end - p)));
    if (p == nullptr) {
      return end;
    }
    if (p == from ? !cr_before : p[-1] != kCR) {
      return p;
    }
  }
  return end;
}

}  // namespace

std::size_t TextReader::before_ctrl_z(std::basic_string_view<std::uint8_t> chunk) {
  const std::uint64_t at = bytes_.position();
  if (at >= ctrl_z_free_until_) {
    ctrl_z_free_until_ = at + end_of(chunk, chunk.size(), kCtrlZ);
  }
  return std::min<std::size_t>(ctrl_z_free_until_ - at, chunk.size());
}

// A refill reads a whole buffer unless the file ends first, so the first buffer load holds the
// sample.
static_assert(kBufferSize >= TextReader::kLineEndSample);

void TextReader::decide_line_ends() {
  line_ends_decided_ = true;
  const auto chunk = bytes_.first_bytes();  // nothing is read yet
  const std::size_t n = std::min(end_of(chunk, chunk.size(), kCtrlZ), kLineEndSample);
  lf_ends_lines_ = end_of(chunk, n, kLF) != n && end_of(chunk, n, kCR) == n;
  if (lf_ends_lines_) {
    lf_check_at_ = kNever;  // an LF there is a line end, never a bare LF
  }
}

void TextReader::check_for_bare_lf(std::size_t n) {
  if (lf_ends_lines()) {
    return;
  }
  const std::uint64_t at = bytes_.position();
  if (!bare_lf_found_) {
    // The bytes from lf_check_at_ to the end of the buffer, which holds the n to be read.
    const auto chunk = bytes_.available();
    const std::uint8_t* const end = chunk.data() + chunk.size();
    const std::uint8_t* const lf =
        find_bare_lf(chunk.data() + (lf_check_at_ - at), end, cr_before_check_);
    bare_lf_found_ = lf != end;
    lf_check_at_ = at + static_cast<std::uint64_t>(lf - chunk.data());
    cr_before_check_ = end[-1] == kCR;
  }
  if (bare_lf_found_ && at + n > lf_check_at_) {
    report_->say(Message::kBareLf, path_, PartText::kName);
    report_->tell(place_at(lf_check_at_), Kind::kWarning, Message::kBareLfHere);
    lf_check_at_ = kNever;
  }
}

void TextReader::skip_rest_of_cr_line_end() {
  uncounted_ends_ = 1;  // the CR's
  const int next = bytes_.peek();
  if (next == kLF) {
    consume(1);
    return;
  }
  if (next != kCR) {
    return;
  }
  // A run of CRs, counted rather than held: it may run past the buffer.
  const std::uint64_t run_at = bytes_.offset();
  std::uint64_t run = 0;
  for (;;) {
    const auto chunk = bytes_.available();
    std::size_t k = 0;
    while (k < chunk.size() && chunk[k] == kCR) {
      ++k;
    }
    if (k != 0) {
      consume(k);
      run += k;
      uncounted_ends_ = 1 + run;  // each ends a line unless an LF comes
    }
    if (k != chunk.size() || chunk.empty()) {
      if (k != chunk.size() && chunk[k] == kLF) {
        consume(1);  // CR CR ... LF: one line end
        return;
      }
      break;
    }
  }
  lone_crs_ = run;
  lone_cr_at_ = run_at;
  lone_cr_width_ = (bytes_.offset() - run_at) / run;
}

std::size_t TextReader::read_line(char* out, std::size_t capacity) {
  if (lone_crs_ != 0) {
    take_lone_cr();  // an empty line
    start_line();
    line_length_ = 0;
    return 0;
  }
  const bool lf_ends_line = lf_ends_lines();
  std::size_t kept = 0;
  line_length_ = 0;
  for (;;) {
    const auto chunk = bytes_.available();
    if (chunk.empty()) {
      return kept;
    }
    // The line ends at the first CR (or LF, in an LF-ended file) or Ctrl-Z. Each search stops
    // where the one before found an end, so none runs past the line: in an LF-ended file,
    // which may hold no CR at all, the LF is looked for before the CR.
    std::size_t n = before_ctrl_z(chunk);
    if (lf_ends_line) {
      n = end_of(chunk, n, kLF);
    }
    n = end_of(chunk, n, kCR);
    line_length_ += n;
    const std::size_t take = std::min(n, capacity - kept);
    std::memcpy(out + kept, chunk.data(), take);
    kept += take;
    if (n == chunk.size()) {
      consume(n);
      continue;
    }
    const std::uint8_t end = chunk[n];
    if (end == kCtrlZ) {
      consume(n);  // the Ctrl-Z stays: it ends the file
      return kept;
    }
    // CR LF, the usual line end, in one step when both are at hand.
    if (end == kCR && n + 1 < chunk.size() && chunk[n + 1] == kLF) {
      consume(n + 2);
      start_line();
      return kept;
    }
    consume(n + 1);
    if (end == kCR) {
      skip_rest_of_cr_line_end();
    }
    start_line();
    return kept;
  }
}

struct TextWriter::Held {
  static constexpr std::size_t kSize = 2 * kUtf8Window + 2 * kLongestHeldLine;
  std::array<char, kSize> bytes;
  std::array<std::uint32_t, marks_for(kSize, 2)> lines;  // where each held line starts
  std::size_t size = 0;
  std::size_t line_count = 0;
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::size_t first_high = kNone;  // the first held byte above 127
  bool ctrl_z_first = false;       // a Ctrl-Z came before it: the file ends there
  bool released = false;           // lines have gone out: no mark can come first
};

TextWriter::TextWriter(std::FILE* file, std::string_view path, TextMode mode)
    : bytes_(file, buffer_, marks_, path), path_(path) {
  if (mode == TextMode::kUtf8) {
    state_ = State::kUtf8;
  } else if (mode == TextMode::kDecide) {
    state_ = State::kHolding;
    held_ = std::make_unique_for_overwrite<Held>();  // its arrays filled only as used
  }
}

TextWriter::~TextWriter() = default;

void TextWriter::hold_line_start() {
  Held& held = *held_;
  if (held.line_count < held.lines.size()) {
    held.lines[held.line_count++] = static_cast<std::uint32_t>(held.size);
  }
}

void TextWriter::hold(std::string_view s) {
  Held& held = *held_;
  if (s.size() > held.bytes.size() - held.size) {
    decide(true);  // a line past any held so far: what is known decides
    write(s);
    return;
  }
  if (held.first_high == Held::kNone) {
    const std::size_t ascii =
        first_high_byte({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
    if (ascii != s.size()) {
      held.first_high = held.size + ascii;
    }
    held.ctrl_z_first = held.ctrl_z_first || std::memchr(s.data(), kCtrlZ, ascii) != nullptr;
  }
  std::memcpy(held.bytes.data() + held.size, s.data(), s.size());
  held.size += s.size();
}

void TextWriter::line_held() {
  Held& held = *held_;
  if (held.first_high == Held::kNone) {
    if (held.size >= kUtf8Window) {
      release();  // ASCII: it reads the same either way
      state_ = held.ctrl_z_first ? State::kAsIs : State::kWatching;
    }
  } else if (held.size - held.first_high >= kUtf8Window) {
    decide(true);
  }
}

bool TextWriter::watched(std::string_view line) {
  const std::size_t ascii =
      first_high_byte({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
  if (std::memchr(line.data(), kCtrlZ, ascii) != nullptr) {
    state_ = State::kAsIs;  // the file ends for the reader before any byte above 127
    held_.reset();
    return true;
  }
  if (ascii == line.size()) {
    return true;
  }
  state_ = State::kHolding;
  hold_line_start();
  hold(line);
  return false;
}

void TextWriter::decide(bool more) {
  Held& held = *held_;
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(held.bytes.data()), held.size);
  std::string_view why;
  if (!held.released) {
    const Mark mark = mark_of(bytes);
    if (mark == Mark::kUtf8) {
      why = "UTF-8, as it begins with the mark EF BB BF";
    } else if (mark != Mark::kNone) {
      why = "UTF-16, as it begins with a UTF-16 mark and holds a 00 after it";
    }
  }
  if (why.empty() && held.first_high != Held::kNone && !held.ctrl_z_first) {
    const Bytes window = bytes.substr(held.first_high, kUtf8Window);
    // As the reader looks: a sequence cut at a full window's end counts as UTF-8 (and so,
    // for safety, at the end of an early decision's).
    if (reads_as_utf8(window, more || window.size() == kUtf8Window)) {
      why = "UTF-8, as its bytes above 127 form UTF-8";
    }
  }
  state_ = State::kAsIs;
  if (!why.empty()) {
    state_ = State::kUtf8;
    tell_program(Message::kWrittenInUtf8,
                 {path_,
                  held.released ? " from its first byte above 127 on (no mark: the bytes "
                                  "before it are ASCII)"
                                : " with the mark EF BB BF",
                  why});
    if (!held.released) {
      bytes_.write("\xEF\xBB\xBF", 3);
    }
  }
  release();
  held_.reset();
}

void TextWriter::release() {
  Held& held = *held_;
  const State way = state_ == State::kHolding ? State::kAsIs : state_;
  for (std::size_t i = 0; i < held.line_count; ++i) {
    const std::size_t from = held.lines[i];
    const std::size_t to = i + 1 < held.line_count ? held.lines[i + 1] : held.size;
    const std::string_view line(held.bytes.data() + from, to - from);
    bytes_.begin_unit();
    if (way == State::kUtf8) {
      write_utf8(line);
    } else {
      bytes_.write(line);
    }
  }
  held.size = 0;
  held.line_count = 0;
  held.released = true;
}

bool TextWriter::flush_for_exit(int& number, std::uint64_t& offset, std::string& diagnostic) {
  if ((state_ != State::kHolding && state_ != State::kWatching) || bytes_.failed()) {
    return true;  // the buffer flushes itself; after a failure nothing more is offered
  }
  Held& held = *held_;
  state_ = State::kAsIs;
  for (std::size_t i = 0; i < held.line_count; ++i) {
    const std::size_t from = held.lines[i];
    const std::size_t to = i + 1 < held.line_count ? held.lines[i + 1] : held.size;
    std::string_view line(held.bytes.data() + from, to - from);
    // Only ever into the room the buffer has, drained without a second stop.
    if (bytes_.room() == 0 && !bytes_.flush_for_exit(number, offset, diagnostic)) {
      return false;
    }
    bytes_.begin_unit();
    while (!line.empty()) {
      if (bytes_.room() == 0 && !bytes_.flush_for_exit(number, offset, diagnostic)) {
        return false;
      }
      const std::size_t take = std::min(bytes_.room(), line.size());
      bytes_.write(line.data(), take);
      line.remove_prefix(take);
    }
  }
  held.size = 0;
  held.line_count = 0;
  return bytes_.flush_for_exit(number, offset, diagnostic);
}

void TextWriter::close() {
  if (state_ == State::kHolding || state_ == State::kWatching) {
    decide(false);
  }
  bytes_.close();
}

void TextWriter::write_utf8(std::string_view s) {
  // A piece at a time, each made in a block of its own.
  constexpr std::size_t kPiece = 256;
  char utf8[kPiece * kMostUtf8PerByte];
  while (!s.empty()) {
    const std::string_view piece = s.substr(0, kPiece);
    bytes_.write(utf8, static_cast<std::size_t>(put_utf8(piece, utf8) - utf8));
    s.remove_prefix(piece.size());
  }
}

void TextWriter::write_number(std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  write({digits, static_cast<std::size_t>(end - digits)});
}

}  // namespace menu
