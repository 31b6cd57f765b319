// Fatal I/O errors: the line, the exit status, and the last flush of every open writer.
#include "formats/fatal.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "formats/platform.h"

namespace menu {
namespace {

// Ends the program on an I/O error after a last flush of the registered writers. A Flushable takes
// a free slot here when built and gives it up when destroyed; one that finds no slot is left out
// of that flush.
std::array<Flushable*, 8> open_writers{};
FatalStop fatal_stop = nullptr;

}  // namespace

Flushable::Flushable() {
  for (Flushable*& slot : open_writers) {
    if (slot == nullptr) {
      slot = this;
      return;
    }
  }
}

Flushable::~Flushable() {
  for (Flushable*& slot : open_writers) {
    if (slot == this) {
      slot = nullptr;
    }
  }
}

std::string fatal_line(int number, std::uint64_t offset) {
  // Only the low 32 bits are shown: offset 0x12345 prints as 0001:2345.
  const auto location = static_cast<std::uint32_t>(offset);
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", number % 1000,
                static_cast<unsigned>(location >> 16), static_cast<unsigned>(location & 0xFFFF));
  return line;
}

void fatal_io_error(int number, std::uint64_t offset) {
  bool held_output_failed = false;
  for (Flushable* writer : open_writers) {
    int held_number = 0;
    std::uint64_t held_offset = 0;
    // The flush is tested before the flag, so later writers are still flushed after one fails. The
    // first such failure replaces the number and offset reported.
    if (writer != nullptr && !writer->flush_for_exit(held_number, held_offset) &&
        !held_output_failed) {
      held_output_failed = true;
      number = held_number;
      offset = held_offset;
    }
  }
  platform::discard_outputs();
  // stdout may be the very thing that failed: nothing here is checked any more.
  const std::string line = fatal_line(number, offset);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (fatal_stop != nullptr) {
    fatal_stop(number, offset);
  }
  std::_Exit(number);
}

void set_fatal_stop(FatalStop stop) { fatal_stop = stop; }

int write_error_number(int system_error) {
  return platform::is_lack_of_room(system_error) ? kShortWrite : system_error;
}

// An errno left at 0 becomes 1, since status 0 would mean success.
int system_error_number(int system_error) { return system_error != 0 ? system_error : 1; }

}  // namespace menu
