// Console output, the break handler and checked opening.
#include "formats/console.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "formats/fatal.h"

namespace menu {
namespace {

// Sends console lines out in pieces through put, after which end_line adds the newline and
// flushes. A failed write ends in fatal_io_error with offset 0; a failed open prints its message
// and path and exits with the error number.
void put(std::string_view s) {
  if (!s.empty() && std::fwrite(s.data(), 1, s.size(), stdout) != s.size()) {
    fatal_io_error(write_error_number(errno), 0);
  }
}

void end_line() {
  if (std::fputc('\n', stdout) == EOF || std::fflush(stdout) != 0) {
    fatal_io_error(write_error_number(errno), 0);
  }
}

// _Exit runs no exit handlers or destructors, which a signal handler must not rely on.
extern "C" void on_break(int) { std::_Exit(255); }

[[noreturn]] void open_failed(std::string_view message, std::string_view path, int system_error) {
  say(message, path);
  std::exit(system_error_number(system_error));
}

}  // namespace

void say(std::string_view line) {
  put(line);
  end_line();
}

void say(std::string_view a, std::string_view b, std::string_view c) {
  put(a);
  put(b);
  put(c);
  end_line();
}

void say(std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) {
    say(line);
  }
}

void install_break_handler() {
  std::signal(SIGINT, on_break);
#ifdef SIGBREAK
  std::signal(SIGBREAK, on_break);
#endif
}

std::FILE* open_for_reading(const std::string& path, std::string_view open_error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    // errno is passed as a value, before the printing in open_failed can change it.
    open_failed(open_error, path, errno);
  }
  std::error_code ignored;
  // On POSIX systems fopen can open a directory for reading, hence this second test.
  if (std::filesystem::is_directory(path, ignored)) {
    std::fclose(file);
    open_failed(open_error, path, EISDIR);
  }
  return file;
}

std::FILE* create_for_writing(const std::string& path, std::string_view open_error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    open_failed(open_error, path, errno);
  }
  return file;
}

}  // namespace menu
