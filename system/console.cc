// Console output, start-up and checked opening.
#include "system/console.h"

#include <cctype>
#include <cstdlib>

#include "formats/code_page_437.h"
#include "system/fatal.h"
#include "system/paths.h"
#include "system/platform.h"

namespace menu {
namespace {

// Where say() writes: standard output, or standard error for a program whose standard output
// is what it makes.
std::FILE* lines = stdout;

// Console lines are written and flushed, and their failures left alone: a full or closed
// standard output must not stop a conversion or change its outcome.
void put(std::string_view s) {
  if (!s.empty() && std::fwrite(s.data(), 1, s.size(), lines) != s.size()) {
    std::clearerr(lines);
  }
}

void end_line() {
  if (std::fputc('\n', lines) == EOF || std::fflush(lines) != 0) {
    std::clearerr(lines);
  }
}

bool quiet = false;

[[noreturn]] void open_failed(Message message, const std::string& path, int system_error,
                              Message why) {
  platform::discard_outputs();
  say(message, {path});
  tell_program(why, {path, error_text(system_error)});
  std::exit(system_error_number(system_error));
}

// "pageweld" for the banner "PAGEWELD version 0.2".
std::string program_name_of(std::string_view banner) {
  std::string name(banner.substr(0, banner.find(' ')));
  for (char& c : name) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

bool quote_utf8 = false;

}  // namespace

void quote_in_utf8() { quote_utf8 = true; }

std::string_view quoted(std::string_view text) {
  // The longest text quoted is a command line of 4096 characters.
  constexpr std::size_t kMostQuoted = 4096;
  static char utf8[kMostQuoted * kMostUtf8PerByte];
  if (!quote_utf8) {
    return text;
  }
  const char* const end = put_utf8(text.substr(0, kMostQuoted), utf8);
  return {utf8, static_cast<std::size_t>(end - utf8)};
}

namespace {

// One line of pieces: as characters to a console that takes them, else as the bytes.
void say_pieces(std::span<const platform::LinePiece> pieces) {
  if (platform::write_console_line(lines, pieces)) {
    return;
  }
  for (const platform::LinePiece& piece : pieces) {
    put(piece.bytes);
  }
  end_line();
}

}  // namespace

void say(std::string_view line) {
  const platform::LinePiece pieces[] = {{line, platform::TextBytes::kUtf8}};
  say_pieces(pieces);
}

void say(std::string_view a, std::string_view b, std::string_view c) {
  const platform::LinePiece pieces[] = {{a, platform::TextBytes::kUtf8},
                                        {b, platform::TextBytes::kUtf8},
                                        {c, platform::TextBytes::kUtf8}};
  say_pieces(pieces);
}

void say_quoting(std::string_view a, std::string_view text, std::string_view c) {
  const platform::LinePiece pieces[] = {
      {a, platform::TextBytes::kUtf8},
      {quoted(text), quote_utf8 ? platform::TextBytes::kUtf8 : platform::TextBytes::kCodePage437},
      {c, platform::TextBytes::kUtf8}};
  say_pieces(pieces);
}

void say(std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) {
    say(line);
  }
}

void say_unless_quiet(std::string_view line) {
  if (!quiet) {
    say(line);
  }
}

void say_unless_quiet(Message message) {
  if (!quiet) {
    say(message);
  }
}

void say_on_stderr(std::string_view line) {
  const platform::LinePiece pieces[] = {{line, platform::TextBytes::kMixed}};
  if (platform::write_console_line(stderr, pieces)) {
    return;
  }
  if (std::fwrite(line.data(), 1, line.size(), stderr) != line.size() ||
      std::fputc('\n', stderr) == EOF || std::fflush(stderr) != 0) {
    std::clearerr(stderr);
  }
}

void say_on_stderr_from_now_on() { lines = stderr; }

namespace {

// The usage text, why on standard error, and status 2.
[[noreturn]] void usage_error(const Program& program, const CommandLine& line) {
  say(program.usage);
  switch (line.why) {
    case CommandLine::Why::kNoBaseName:
      tell_program(Message::kNoBaseName);
      break;
    case CommandLine::Why::kUnknownOption:
      tell_program(program.unknown_option, {printable(line.stray)});
      break;
    case CommandLine::Why::kExtraArgument:
      tell_program(Message::kExtraArgument, {printable(line.stray)});
      break;
    case CommandLine::Why::kUtf8AndCp437:
      tell_program(Message::kUtf8AndCp437);
      break;
    case CommandLine::Why::kNoValue:
      tell_program(Message::kNoValue, {printable(line.stray)});
      break;
  }
  std::exit(kUsageErrorStatus);
}

}  // namespace

CommandLine start_program(int argc, char** argv, const Program& program) {
  platform::start_up();
  // A window of its own stays open after the last line, whichever way the program ends.
  std::atexit(hold_own_window);
  platform::utf8_arguments(argc, argv);
  set_program_name(program_name_of(program.banner));
  const CommandLine line = read_command_line(argc, argv, program.options);
  switch (line.request) {
    case Request::kConvert:
      break;
    case Request::kHelp:
      say(program.usage);
      std::exit(0);
    case Request::kVersion:
      say(program.banner);
      std::exit(0);
    case Request::kUsageError:
      usage_error(program, line);
  }
  quiet = line.options.quiet;
  if (program.banner_first) {
    say_unless_quiet(program.banner);
  }
  if (platform::command_files_run()) {
    const std::string base = base_name(line.base_argument);
    if (named_like_a_program(menu_name(base))) {
      tell_program(Message::kNamedLikeProgram, {menu_name(base)});
    }
  }
  return line;
}

void hold_own_window() { platform::hold_own_window(compose(Message::kPressAKey, {})); }

CommandLine start_program(int argc, char** argv, std::string_view banner,
                          std::span<const std::string_view> usage) {
  Program program;
  program.banner = banner;
  program.usage = usage;
  return start_program(argc, argv, program);
}

std::FILE* open_for_reading(const std::string& path, Message open_error) {
  int error = 0;
  std::FILE* file = platform::open_input(path, error);
  if (file == nullptr) {
    open_failed(open_error, path, error, Message::kCannotOpen);
  }
  return file;
}

std::FILE* create_for_writing(const std::string& path, Message open_error) {
  int error = 0;
  std::FILE* file = platform::open_output(path, error);
  if (file == nullptr) {
    open_failed(open_error, path, error, Message::kCannotCreate);
  }
  return file;
}

void commit_outputs() {
  if (const int error = platform::commit_outputs(); error != 0) {
    // A lack of room copying in place is 101.
    fatal_io_error(write_error_number(error), 0,
                   program_diagnostic(Message::kCannotReplace, {error_text(error)}));
  }
}

}  // namespace menu
