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
#include "system/code_page_437.h"
#include "system/fatal.h"
#include "system/reporter.h"
#include "tests/record_fields.h"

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
  menu::KeptLines lines;  // the warnings of both streams, in their order
  std::string printed;    // standard output: the warnings, then a fatal stop's line
};

inline Joined join_in_memory(std::string_view display_bytes, std::string_view command_bytes,
                             std::size_t limit = std::numeric_limits<std::size_t>::max(),
                             menu::TextMode mode = menu::TextMode::kDecide) {
  Joined result;
  std::FILE* display_file = open_input(display_bytes);
  std::FILE* command_file = open_input(command_bytes);
  std::FILE* menu_file = open_output(result.menu, limit);
  result.fatal = run_closing({display_file, command_file, menu_file}, [&](int& closed) {
    const Reused<menu::TextReader, 0> display(display_file, "main.dis", mode);
    const Reused<menu::TextReader, 1> command(command_file, "main.cmd", mode);
    const Reused<menu::MenuWriter, 0> menu(menu_file);
    display->report_to(result.lines);
    command->report_to(result.lines);
    menu::join(*display, *command, *menu, result.lines);
    display->close();
    ++closed;
    command->close();
    ++closed;
    menu->close();  // a write refused at the last flush is fatal before the stream closes
  });
  result.printed = result.lines.of(menu::Stream::kOut) + take_console();
  return result;
}

struct Split {
  std::string display;
  std::string command;
  std::optional<FatalStopped> fatal;
  menu::KeptLines lines;  // its warnings
};

inline Split split_in_memory(std::string_view menu_bytes,
                             menu::TextMode mode = menu::TextMode::kDecide) {
  Split result;
  std::FILE* menu_file = open_input(menu_bytes);
  std::FILE* display_file = open_output(result.display);
  std::FILE* command_file = open_output(result.command);
  result.fatal = run_closing({display_file, command_file, menu_file}, [&](int& closed) {
    const Reused<menu::MenuReader, 0> menu(menu_file);
    const Reused<menu::TextWriter, 0> display(display_file, std::string_view{}, mode);
    const Reused<menu::TextWriter, 1> command(command_file, std::string_view{}, mode);
    menu::split(*menu, *display, *command, result.lines);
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

// The code page 437 byte of c by looking at every entry of the table, or -1.
inline int byte_of(char32_t c) {
  if (c < 0x80) {
    return static_cast<int>(c);
  }
  for (int i = 0; i < 128; ++i) {
    if (menu::kCodePage437High[i] == c) {
      return 0x80 + i;
    }
  }
  return -1;
}

// The length of the well-formed UTF-8 sequence at s[i], or 0: the table of the lead byte's
// ranges and the allowed range of the second byte.
inline std::size_t utf8_length(std::string_view s, std::size_t i) {
  struct Form {
    unsigned char lead_low, lead_high, second_low, second_high;
    std::size_t length;
  };
  constexpr Form kForms[] = {
      {0x00, 0x7F, 0, 0, 1},       {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
      {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
      {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  const auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  for (const Form& f : kForms) {
    if (byte(i) < f.lead_low || byte(i) > f.lead_high) {
      continue;
    }
    if (i + f.length > s.size()) {
      return 0;
    }
    if (f.length > 1 && (byte(i + 1) < f.second_low || byte(i + 1) > f.second_high)) {
      return 0;
    }
    for (std::size_t k = 2; k < f.length; ++k) {
      if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
        return 0;
      }
    }
    return f.length;
  }
  return 0;
}

// True when the window, the file's bytes from its first byte above 127 on, decides UTF-8.
inline bool window_is_utf8(std::string_view window, bool full) {
  if (const std::size_t z = window.find('\x1A'); z != std::string_view::npos) {
    window = window.substr(0, z);
    full = false;
  }
  for (std::size_t i = 0; i < window.size();) {
    const std::size_t n = utf8_length(window, i);
    if (n == 0) {
      // Cut by a full window's end: a lead byte and continuation bytes up to the end.
      const auto lead = static_cast<unsigned char>(window[i]);
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (!full || lead < 0xC2 || lead > 0xF4 || i + length <= window.size()) {
        return false;
      }
      for (std::size_t k = i + 1; k < window.size(); ++k) {
        if ((static_cast<unsigned char>(window[k]) & 0xC0) != 0x80) {
          return false;
        }
      }
      return true;
    }
    const auto byte = [&window](std::size_t k) { return static_cast<unsigned char>(window[k]); };
    char32_t c = n == 1 ? byte(i) : byte(i) & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      c = c << 6 | (byte(i + k) & 0x3F);
    }
    if (byte_of(c) < 0) {
      return false;
    }
    i += n;
  }
  return true;
}

// True when the joiner, without an option, reads `file`, which begins with no mark, as UTF-8:
// the 65,536 bytes from its first byte above 127 on (fewer at its end) decide, when no Ctrl-Z
// comes before that byte.
inline bool found_utf8(std::string_view file) {
  std::size_t high = 0;
  while (high < file.size() && static_cast<unsigned char>(file[high]) < 0x80) {
    ++high;
  }
  if (high == file.size() || file.substr(0, high).find('\x1A') != std::string_view::npos) {
    return false;
  }
  const std::string_view window = file.substr(high, 65536);
  return window_is_utf8(window, window.size() == 65536);
}

// True when the joiner, without an option, decodes `file`: by a mark, or as UTF-8 found.
inline bool decoded_by_default(std::string_view file) {
  return read_as_unicode(file) || found_utf8(file);
}

inline menu::MenuRecord record_at(std::string_view menu_bytes, std::size_t k) {
  return menu::decode(reinterpret_cast<const std::uint8_t*>(menu_bytes.data()) +
                      k * menu::kRecordSize);
}

}  // namespace menu_fuzz
