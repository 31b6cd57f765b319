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
  const auto chunk = bytes_.available();  // nothing is read yet: the file's first bytes
  const std::size_t n = std::min(before_ctrl_z(chunk), kLineEndSample);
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
    say(Message::kBareLf, {path_});
    tell(place_at(lf_check_at_), Kind::kWarning, Message::kBareLfHere);
    lf_check_at_ = kNever;
  }
}

void TextReader::skip_rest_of_cr_line_end() {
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
    return 0;
  }
  const bool lf_ends_line = lf_ends_lines();
  std::size_t kept = 0;
  for (;;) {
    const auto chunk = bytes_.available();
    if (chunk.empty()) {
      return kept;
    }
    // The line ends at the first CR (or LF, in an LF-ended file) or Ctrl-Z.
    std::size_t n = std::min(end_of(chunk, chunk.size(), kCR), before_ctrl_z(chunk));
    if (lf_ends_line) {
      n = end_of(chunk, n, kLF);
    }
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
  bytes_.write(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace menu
