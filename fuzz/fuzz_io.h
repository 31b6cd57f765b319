// In-memory files for the fuzz targets: a stream that reads from bytes, a stream that collects
// what is written (refusing everything past a byte limit, as a full device does), and a fatal
// stop that turns a fatal error into an exception so that one process runs many inputs.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formats/menu_file.h"
#include "formats/text_file.h"
#include "joiner/join.h"
#include "splitter/split.h"
#include "system/fatal.h"

namespace menu_fuzz {

// Stops the whole process when a property fails: libFuzzer keeps the input that did it.
#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

struct FatalStopped {
  int number;
  std::uint64_t offset;
};

[[noreturn]] inline void throw_fatal(int number, std::uint64_t offset) {
  throw FatalStopped{number, offset};
}

// Standard output (warnings and fatal lines) goes to an in-memory file that take_console()
// reads and empties; fatal errors throw FatalStopped.
inline void start_harness() {
  const int console = memfd_create("fuzz-console", 0);
  if (console < 0 || dup2(console, STDOUT_FILENO) < 0) {
    std::abort();
  }
  close(console);
  menu::set_fatal_stop(throw_fatal);
}

// Everything the programs printed since the last call.
inline std::string take_console() {
  std::fflush(stdout);
  const off_t size = lseek(STDOUT_FILENO, 0, SEEK_END);
  std::string printed(static_cast<std::size_t>(std::max<off_t>(size, 0)), '\0');
  if (size < 0 || pread(STDOUT_FILENO, printed.data(), printed.size(), 0) != size ||
      ftruncate(STDOUT_FILENO, 0) != 0 || lseek(STDOUT_FILENO, 0, SEEK_SET) != 0) {
    std::abort();
  }
  return printed;
}

// A read-only stream holding `bytes`: an in-memory file, not a cookie stream, since an
// unbuffered cookie stream is read one byte per call.
inline std::FILE* open_input(std::string_view bytes) {
  const int fd = memfd_create("fuzz-input", 0);
  if (fd < 0) {
    std::abort();
  }
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) {
      std::abort();
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  std::FILE* file = lseek(fd, 0, SEEK_SET) == 0 ? fdopen(fd, "rb") : nullptr;
  if (file == nullptr) {
    std::abort();
  }
  return file;
}

// A write-only stream that appends to `out` until it holds `limit` bytes; what does not fit is
// refused with ENOSPC after the part that fits is taken.
inline std::FILE* open_output(std::string& out,
                              std::size_t limit = std::numeric_limits<std::size_t>::max()) {
  struct Cookie {
    std::string* out;
    std::size_t limit;
  };
  cookie_io_functions_t io{};
  io.write = [](void* c, const char* buf, std::size_t n) -> ssize_t {
    auto* cookie = static_cast<Cookie*>(c);
    const std::size_t room = cookie->limit - std::min(cookie->limit, cookie->out->size());
    const std::size_t take = std::min(n, room);
    cookie->out->append(buf, take);
    if (take < n) {
      errno = ENOSPC;
    }
    return static_cast<ssize_t>(take);
  };
  io.close = [](void* c) -> int {
    delete static_cast<Cookie*>(c);
    return 0;
  };
  auto* cookie = new Cookie{&out, limit};
  std::FILE* file = fopencookie(cookie, "wb", io);
  if (file == nullptr) {
    std::abort();
  }
  return file;
}

// One large stream object (a 64 KiB buffer) in storage kept from input to input: allocating
// it afresh for every input costs more than most inputs' own work. Each (T, kSlot) pair has
// its own storage, so at most one object of a pair may live at a time.
template <typename T, int kSlot>
class Reused {
 public:
  template <typename... Args>
  explicit Reused(Args&&... args) : object_(new (storage()) T(std::forward<Args>(args)...)) {}
  ~Reused() { object_->~T(); }
  Reused(const Reused&) = delete;
  Reused& operator=(const Reused&) = delete;

  T& operator*() const { return *object_; }
  T* operator->() const { return object_; }

 private:
  static void* storage() {
    alignas(T) static unsigned char bytes[sizeof(T)];
    return bytes;
  }
  T* object_;
};

// Runs one program's loop over three streams the way its main does, closing them in order;
// `loop` counts in `closed` the streams it has closed. On a fatal stop no file is closed by
// the program, so the rest are closed here and nothing leaks from one input to the next.
template <typename Loop>
std::optional<FatalStopped> run_closing(std::FILE* const (&files)[3], Loop loop) {
  int closed = 0;
  try {
    loop(closed);
    return std::nullopt;
  } catch (const FatalStopped& stop) {
    for (int i = closed; i < 3; ++i) {
      std::fclose(files[i]);
    }
    return stop;
  }
}

struct Joined {
  std::string menu;
  std::optional<FatalStopped> fatal;
};

inline Joined join_in_memory(std::string_view display_bytes, std::string_view command_bytes,
                             std::size_t limit = std::numeric_limits<std::size_t>::max(),
                             bool utf8 = false) {
  Joined result;
  std::FILE* display_file = open_input(display_bytes);
  std::FILE* command_file = open_input(command_bytes);
  std::FILE* menu_file = open_output(result.menu, limit);
  result.fatal = run_closing({display_file, command_file, menu_file}, [&](int& closed) {
    const Reused<menu::TextReader, 0> display(display_file, "main.dis", utf8);
    const Reused<menu::TextReader, 1> command(command_file, "main.cmd", utf8);
    const Reused<menu::MenuWriter, 0> menu(menu_file);
    menu::join(*display, *command, *menu);
    display->close();
    ++closed;
    command->close();
    ++closed;
    menu->close();  // a write refused at the last flush is fatal before the stream closes
  });
  return result;
}

struct Split {
  std::string display;
  std::string command;
  std::optional<FatalStopped> fatal;
};

inline Split split_in_memory(std::string_view menu_bytes, bool utf8 = false) {
  Split result;
  std::FILE* menu_file = open_input(menu_bytes);
  std::FILE* display_file = open_output(result.display);
  std::FILE* command_file = open_output(result.command);
  result.fatal = run_closing({display_file, command_file, menu_file}, [&](int& closed) {
    const Reused<menu::MenuReader, 0> menu(menu_file);
    const Reused<menu::TextWriter, 0> display(display_file, utf8);
    const Reused<menu::TextWriter, 1> command(command_file, utf8);
    menu::split(*menu, *display, *command);
    display->close();
    ++closed;
    command->close();
    ++closed;
    menu->close();
  });
  return result;
}

// The warning the joiner prints for a text file that holds, before any Ctrl-Z (nothing after
// one is read), an LF that does not follow a CR, unless the file is LF-ended (its first
// 65,536 bytes before a Ctrl-Z hold an LF and no CR); empty for any other file.
inline std::string bare_lf_warning(std::string_view file, std::string_view path) {
  file = file.substr(0, file.find('\x1A'));
  const std::string_view sample = file.substr(0, menu::TextReader::kLineEndSample);
  if (sample.find('\n') != std::string_view::npos && sample.find('\r') == std::string_view::npos) {
    return "";
  }
  for (std::size_t lf = file.find('\n'); lf != std::string_view::npos;
       lf = file.find('\n', lf + 1)) {
    if (lf == 0 || file[lf - 1] != '\r') {
      return "WARNING : " + std::string(path) + " has a bare LF. Only CR ends a line.\n";
    }
  }
  return "";
}

// True when `printed` is the bare LF warnings of the display and the command file that
// join_in_memory reads, in either order, and nothing else.
inline bool only_bare_lf_warnings(std::string_view printed, std::string_view display,
                                  std::string_view command) {
  const std::string d = bare_lf_warning(display, "main.dis");
  const std::string c = bare_lf_warning(command, "main.cmd");
  return printed == d + c || printed == c + d;
}

// True when the joiner reads `file` as UTF-8 or UTF-16 by its first bytes: the mark EF BB BF,
// or FF FE (FE FF) with a high byte 00 among the first 256 characters after it. A code page 437
// file that starts so (a text beginning with those bytes, split) does not read back as written.
inline bool read_as_unicode(std::string_view file) {
  if (file.substr(0, 3) == "\xEF\xBB\xBF") {
    return true;
  }
  for (const bool little_endian : {true, false}) {
    if (file.substr(0, 2) == (little_endian ? "\xFF\xFE" : "\xFE\xFF")) {
      for (std::size_t k = 0; k < 256 && 2 + 2 * k + 1 < file.size(); ++k) {
        if (file[2 + 2 * k + (little_endian ? 1 : 0)] == '\0') {
          return true;
        }
      }
    }
  }
  return false;
}

inline menu::MenuRecord record_at(std::string_view menu_bytes, std::size_t k) {
  return menu::decode(reinterpret_cast<const std::uint8_t*>(menu_bytes.data()) +
                      k * menu::kRecordSize);
}

}  // namespace menu_fuzz
