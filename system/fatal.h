// The one way out of the programs: the fatal I/O error, and every exit before the end of main.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace menu {

// Error numbers of the programs' own operations; other failures carry the system's errno.
inline constexpr int kShortRead = 100;    // a record read came up short
inline constexpr int kShortWrite = 101;   // a write did not store everything
inline constexpr int kBadFunction = 106;  // the joiner's function number is not a number

// Prints "Runtime error NNN at HHHH:LLLL.", then `diagnostic` on standard error (the line that
// says where and why), and exits with `number` as the status. Buffered output of every open
// writer is pushed to its file first, as it came before the stop: when that fails, the first
// such failure is the one reported, with its own diagnostic. Then every temporary output is
// removed; no file is closed.
[[noreturn]] void fatal_io_error(int number, std::uint64_t offset, std::string_view diagnostic);
// The same with a diagnostic that gives only the error number ("stopped by error N"): for an
// error without a text of its own, such as the viewer's picture running out of memory.
[[noreturn]] void fatal_io_error(int number, std::uint64_t offset);

// The end of a program that stops without a fatal I/O error: a usage error, --help or
// --version, a failed open, --strict's failure, edits kept. Exits with `status` as the end of
// main does (C streams flushed, files closed), and the handler start_program() registers holds a
// console window of the program's own open. fatal_io_error() ends in the same place, at once.
[[noreturn]] void exit_program(int status);

// In-process harnesses (fuzz targets) stop at a fatal error without ending the process: a stop
// set here runs after the fatal line in place of the exit, and must not return (it throws or
// jumps). The programs never set one; nullptr restores the exit.
using FatalStop = void (*)(int number, std::uint64_t offset);
void set_fatal_stop(FatalStop stop);

// The error number of a failed write or close: lack of room is 101, as is a write that
// stored less than it was given without the system naming a reason.
int write_error_number(int system_error);

// The error number of a failed read, or of a failed open for the exit status: never 0.
int system_error_number(int system_error);

// "Runtime error 101 at 0000:01D0." for number 101 at offset 464.
std::string fatal_line(int number, std::uint64_t offset);

// Writers whose buffers a fatal stop must push out. At most a handful are open at a time.
class Flushable {
 public:
  // Writes out what is held; false, with the error number, location and diagnostic the
  // failure is reported with, when the file did not take it all.
  virtual bool flush_for_exit(int& number, std::uint64_t& offset, std::string& diagnostic) = 0;

 protected:
  Flushable();
  ~Flushable();
  Flushable(const Flushable&) = delete;
  Flushable& operator=(const Flushable&) = delete;
};

}  // namespace menu
