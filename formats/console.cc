// Console output, the break handler and checked opening.
#include "formats/console.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "formats/fatal.h"

namespace menu {
namespace {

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

extern "C" void on_break(int) { std::_Exit(255); }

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

void install_break_handler() {
  std::signal(SIGINT, on_break);
#ifdef SIGBREAK
  std::signal(SIGBREAK, on_break);
#endif
}

std::FILE* open_for_reading(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    return nullptr;
  }
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    std::fclose(file);
    errno = EISDIR;
    return nullptr;
  }
  return file;
}

std::FILE* create_for_writing(const char* path) { return std::fopen(path, "wb"); }

void open_failed(std::string_view message, std::string_view path, int system_error) {
  say(message, path);
  std::exit(system_error_number(system_error));
}

}  // namespace menu
