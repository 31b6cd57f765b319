// Fatal I/O errors: the line, the exit status, and the last flush of every open writer.
#include "system/fatal.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "system/console.h"
#include "system/console_lines.h"
#include "system/diagnostics.h"
#include "system/platform.h"

namespace menu {
namespace {

// Ends the program after an I/O error without losing what the writers still hold. Each Flushable
// enters itself in this table when constructed and leaves it when destroyed, and fatal_io_error()
// flushes those still listed, discards the temporary outputs, reports and exits. The other fatal
// functions only build a diagnostic and hand over to it.
std::array<Flushable*, 8> open_writers{};
FatalStop fatal_stop = nullptr;

// Where every exit of a program comes, but the end of main and a keyboard break. At once (a
// fatal stop): no handler runs and no file is closed, so the window is held here.
[[noreturn]] void leave(int status, bool at_once) {
  write_held_lines();
  if (at_once) {
    hold_own_window();
    std::_Exit(status);
  }
  std::exit(status);
}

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
      // Frees the slot for a later writer and keeps a fatal stop from calling a destroyed one.
      slot = nullptr;
    }
  }
}

std::string fatal_line(int number, std::uint64_t offset) {
  // Only the low 32 bits of the offset are shown, as two halves of four hexadecimal digits: 70000
  // is 0x11170 and prints as 0001:1170.
  const auto location = static_cast<std::uint32_t>(offset);
  char digits[3][8];
  std::snprintf(digits[0], sizeof digits[0], "%03d", number % 1000);
  std::snprintf(digits[1], sizeof digits[1], "%04X", static_cast<unsigned>(location >> 16));
  std::snprintf(digits[2], sizeof digits[2], "%04X", static_cast<unsigned>(location & 0xFFFF));
  return compose(Message::kRuntimeError, {digits[0], digits[1], digits[2]});
}

void fatal_io_error(int number, std::uint64_t offset, std::string_view diagnostic) {
  bool held_output_failed = false;
  std::string first_held_diagnostic;
  for (Flushable* writer : open_writers) {
    int held_number = 0;
    std::uint64_t held_offset = 0;
    std::string held_diagnostic;
    if (writer != nullptr && !writer->flush_for_exit(held_number, held_offset, held_diagnostic) &&
        !held_output_failed) {
      held_output_failed = true;
      number = held_number;
      offset = held_offset;
      first_held_diagnostic = std::move(held_diagnostic);
    }
  }
  if (held_output_failed) {
    diagnostic = first_held_diagnostic;
  }
  platform::discard_outputs();
  // stdout may be the very thing that failed: say() checks nothing that could stop here.
  say(std::string_view(fatal_line(number, offset)));
  say_on_stderr(diagnostic);
  int left_error = 0;
  if (const std::string left = platform::left_after_discard(left_error); !left.empty()) {
    tell_program(Message::kCannotRemove, {left, error_text(left_error)});
  }
  if (fatal_stop != nullptr) {
    write_held_lines();
    fatal_stop(number, offset);
  }
  leave(number, true);
}

void exit_program(int status) { leave(status, false); }

void fatal_io_error(int number, std::uint64_t offset) {
  fatal_io_error(number, offset, program_diagnostic(Message::kStopped, {std::to_string(number)}));
}

void set_fatal_stop(FatalStop stop) { fatal_stop = stop; }

int write_error_number(int system_error) {
  // Zero counts as lack of room and becomes 101, so a failed write never yields 0.
  return platform::is_lack_of_room(system_error) ? kShortWrite : system_error;
}

int system_error_number(int system_error) { return system_error != 0 ? system_error : 1; }

}  // namespace menu
