// Console lines held and written a buffer at a time.
#include "system/console_lines.h"

#include <csignal>

#include "system/platform.h"

namespace menu {
namespace {

constexpr std::size_t kHeldSize = 32 * 1024;

// The lines held for one stream.
struct Held {
  std::FILE* stream = nullptr;
  int descriptor = 0;
  bool line_by_line = true;  // a terminal: each line written as it ends
  std::size_t used = 0;
  // The bytes of whole lines among `used`: what a signal handler may write. Set to 0 before a
  // write, so that a handler that interrupts it writes nothing twice.
  volatile std::sig_atomic_t whole = 0;
  char bytes[kHeldSize];
};

Held held[2];
bool holding = false;
platform::Sharing sharing = platform::Sharing::kApart;

// Writes out what `h` holds; a failure is left alone.
void write_out(Held& h) {
  const std::size_t n = h.used;
  if (n == 0) {
    return;
  }
  h.whole = 0;
  h.used = 0;
  if (std::fwrite(h.bytes, 1, n, h.stream) != n) {
    std::clearerr(h.stream);
  }
}

// Where the lines for `stream` are held: with the other stream's when both go through one
// offset to one file.
Held& held_for(std::FILE* stream) {
  if (stream == stderr && sharing != platform::Sharing::kOneOffset) {
    return held[1];
  }
  return held[0];
}

// The lines held for the other stream go first when both are one file.
void after_the_other(const Held& h) {
  if (sharing == platform::Sharing::kSameFile) {
    Held& other = &h == &held[0] ? held[1] : held[0];
    write_out(other);
  }
}

void put_held(Held& h, std::string_view bytes) {
  after_the_other(h);
  if (bytes.size() > kHeldSize - h.used) {
    write_out(h);
    if (bytes.size() > kHeldSize) {
      if (std::fwrite(bytes.data(), 1, bytes.size(), h.stream) != bytes.size()) {
        std::clearerr(h.stream);
      }
      return;
    }
  }
  for (const char c : bytes) {
    h.bytes[h.used++] = c;
  }
}

}  // namespace

void hold_console_lines() {
  held[0].stream = stdout;
  held[0].descriptor = 1;
  held[1].stream = stderr;
  held[1].descriptor = 2;
  sharing = platform::standard_streams_sharing();
  for (Held& h : held) {
    h.line_by_line = platform::is_terminal(h.stream);
    // Written a buffer at a time from here: the stream's own buffer would only split them.
    std::setvbuf(h.stream, nullptr, _IONBF, 0);
  }
  holding = true;
}

void put_console(std::FILE* stream, std::string_view bytes) {
  if (!holding) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
      std::clearerr(stream);
    }
    return;
  }
  put_held(held_for(stream), bytes);
}

void end_console_line(std::FILE* stream) {
  if (!holding) {
    if (std::fputc('\n', stream) == EOF || std::fflush(stream) != 0) {
      std::clearerr(stream);
    }
    return;
  }
  Held& h = held_for(stream);
  put_held(h, "\n");
  h.whole = static_cast<std::sig_atomic_t>(h.used);
  if (h.line_by_line) {
    write_out(h);
  }
}

void write_held_lines() {
  if (holding) {
    // Apart, the order of the two does not show; as one file, only one of them holds lines.
    write_out(held[0]);
    write_out(held[1]);
  }
}

HeldLines held_lines(int index) {
  const Held& h = held[index];
  return {h.bytes, static_cast<std::size_t>(h.whole), index + 1};
}

}  // namespace menu
