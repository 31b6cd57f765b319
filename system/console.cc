// Console output, start-up and checked opening.
#include "system/console.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "system/code_page_437.h"
#include "system/console_lines.h"
#include "system/fatal.h"
#include "system/paths.h"
#include "system/platform.h"

namespace menu {
namespace {

// Where say() writes: standard output, or standard error for a program whose standard output
// is what it makes.
std::FILE* lines = stdout;

// Console lines, and their failures left alone (see console_lines.h): a full or closed
// standard output must not stop a conversion or change its outcome.
void put(std::string_view s) { put_console(lines, s); }
void end_line() { end_console_line(lines); }

bool quiet = false;

// Every temporary output removed, and a file that could not be removed named.
void discard_outputs() {
  platform::discard_outputs();
  int error = 0;
  const std::string left = platform::left_after_discard(error);
  if (!left.empty()) {
    tell_program(Message::kCannotRemove, {left, error_text(error)});
  }
}

// Whether `path` opens for reading.
bool opens(const std::string& path) {
  int error = 0;
  std::FILE* file = platform::open_input(path, error);
  if (file == nullptr) {
    return false;
  }
  std::fclose(file);  // read-only and unread: only its opening counts
  return true;
}

// A missing "MAIN.dis" whose name with its extension in upper case, "MAIN.DIS", opens: a file
// from a system whose names have no case. Where names have no case it opened as "MAIN.dis".
void hint_at_upper_case_extension(const std::string& path) {
  constexpr std::string_view kExtensions[] = {".dis", ".cmd", ".mnu"};
  const std::string_view name = path;
  for (const std::string_view extension : kExtensions) {
    if (name.size() > extension.size() && name.ends_with(extension)) {
      std::string upper = path;
      for (std::size_t i = upper.size() - extension.size() + 1; i < upper.size(); ++i) {
        upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
      }
      if (opens(upper)) {
        tell_program(Message::kLowerCaseExtension, {path, upper, path});
      }
      return;
    }
  }
}

[[noreturn]] void open_failed(Message message, const std::string& path, int system_error,
                              Message why) {
  discard_outputs();
  say(message, {path});
  tell_program(why, {path, error_text(system_error)});
  if (why == Message::kCannotOpen) {
    hint_at_upper_case_extension(path);
  }
  exit_program(system_error_number(system_error));
}

// The outputs in the order opened, with the open error each would be reported with.
struct OutputName {
  std::string path;
  Message open_error;
};
OutputName output_names[8];
std::size_t outputs_opened = 0;
std::string edits_source;

// "pageweld" for the banner "PAGEWELD version 0.2".
std::string program_name_of(std::string_view banner) {
  // A banner without a space makes find() return npos, and substr() then takes the banner whole.
  std::string name(banner.substr(0, banner.find(' ')));
  for (char& c : name) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

// Chooses what quoted() returns and also the kind say_quoting() labels it with; the two must
// agree, or a console would read the bytes in the wrong encoding.
bool quote_utf8 = false;

}  // namespace

void quote_in_utf8() { quote_utf8 = true; }

// Without UTF-8 quoting the result is the caller's own view, with no copy and no length limit.
// With it, the text is cut to kMostQuoted bytes and converted into one static buffer, which the
// next call overwrites.
std::string_view quoted(std::string_view text) {
  // The longest text quoted is a command line of 4096 characters.
  constexpr std::size_t kMostQuoted = 4096;
  // Sized for the worst case, in which each of the kMostQuoted bytes grows to kMostUtf8PerByte
  // bytes; the substr() below keeps the input within that bound.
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
  // The third piece may be empty, as it is by default; put() skips empty pieces.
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
  // The flag stays false until start_program() has read the options, and only lines said through
  // these two functions heed it: usage text and error lines are printed even under -q.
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
  put_console(stderr, line);
  end_console_line(stderr);
}

void say_on_stderr_from_now_on() { lines = stderr; }

namespace {

// The program whose command line is read (its texts are the program's own constants).
Program current_program;

// The arguments from the base name on, joined by a blank ("C:\my" "menus\main"): when they
// name a menu's file, the name was meant as one argument.
void hint_at_quotes(int argc, char** argv, int base_index) {
  std::string joined = argv[base_index];
  for (int i = base_index + 1; i < argc; ++i) {
    joined += ' ';
    joined += argv[i];
  }
  const std::string base = base_name(joined);
  for (const std::string& path : {joined, base + ".dis", base + ".cmd", base + ".mnu"}) {
    if (opens(path)) {
      tell_program(Message::kQuoteTheName, {printable(joined), printable(joined)});
      return;
    }
  }
}

[[noreturn]] void usage_error(const Program& program, const CommandLine& line, int argc,
                              char** argv) {
  if (argc < 2) {  // no argument at all: the usage text
    say(program.usage);
    tell_program(Message::kNoBaseName);
    exit_program(kUsageErrorStatus);
  }
  switch (line.why) {
    case CommandLine::Why::kNoBaseName:
      usage_failure(Message::kNoBaseName, {});
    case CommandLine::Why::kUnknownOption:
      usage_failure(program.unknown_option, {printable(line.stray)});
    case CommandLine::Why::kExtraArgument:
      if (program.banner_first) {
        say(program.banner);
      }
      tell_program(Message::kExtraArgument, {printable(line.stray)});
      hint_at_quotes(argc, argv, line.base_index);
      say_on_stderr(compose(Message::kTryHelp, {program_name()}));
      exit_program(kUsageErrorStatus);
    case CommandLine::Why::kUtf8AndCp437:
      usage_failure(Message::kUtf8AndCp437, {});
    case CommandLine::Why::kNoValue:
      break;
  }
  usage_failure(Message::kNoValue, {printable(line.stray)});
}

}  // namespace

void usage_failure(Message message, std::initializer_list<std::string_view> parts) {
  if (current_program.banner_first) {
    say(current_program.banner);
  }
  tell_program(message, parts);
  say_on_stderr(compose(Message::kTryHelp, {program_name()}));
  exit_program(kUsageErrorStatus);
}

void finish_conversion(const Options& options) {
  const std::uint64_t warnings = warnings_said();
  if (options.strict && warnings != 0) {
    discard_outputs();
    tell_program(Message::kStrictFailed, {std::to_string(warnings), warnings == 1 ? "" : "s"});
    exit_program(kStrictStatus);
  }
  commit_outputs();
  say_unless_quiet(Message::kDone);
}

CommandLine start_program(int argc, char** argv, const Program& program) {
  platform::start_up();
  hold_console_lines();
  // A window of its own stays open after the last line, whichever way the program ends.
  std::atexit(hold_own_window);
  platform::utf8_arguments(argc, argv);
  set_program_name(program_name_of(program.banner));
  current_program = program;
  const CommandLine line = read_command_line(argc, argv, program.options);
  switch (line.request) {
    case Request::kConvert:
      break;
    case Request::kHelp:
      say(program.usage);
      exit_program(0);
    case Request::kVersion:
      say(program.banner);
      exit_program(0);
    case Request::kUsageError:
      usage_error(program, line, argc, argv);
  }
  quiet = line.options.quiet;
  if (program.banner_first) {
    say_unless_quiet(program.banner);
  }
  if (platform::command_files_run()) {
    const std::string base = base_name(line.base_argument);
    if (named_like_a_program(menu_name(base))) {
      tell_program(Message::kNamedLikeProgram, {menu_name(base)});
      count_warning();
    }
  }
  return line;
}

void hold_own_window() {
  write_held_lines();
  platform::hold_own_window(compose(Message::kPressAKey, {}));
}

CommandLine start_program(int argc, char** argv, std::string_view banner,
                          std::span<const std::string_view> usage) {
  Program program;
  program.banner = banner;
  program.usage = usage;
  return start_program(argc, argv, program);
}

std::FILE* open_for_reading(const std::string& path, Message open_error) {
  int error = 0;
  write_held_lines();  // an open may wait (a FIFO): the lines said so far are seen meanwhile
  std::FILE* file = platform::open_input(path, error);
  if (file == nullptr) {
    open_failed(open_error, path, error, Message::kCannotOpen);
  }
  return file;
}

std::FILE* create_for_writing(const std::string& path, Message open_error,
                              std::initializer_list<OpenFile> opened) {
  int error = 0;
  write_held_lines();
  std::FILE* file = platform::open_output(path, error);
  if (file == nullptr) {
    const std::string tmpdir = platform::failed_temporary_directory();
    if (tmpdir.empty()) {
      open_failed(open_error, path, error, Message::kCannotCreate);
    }
    discard_outputs();
    say(open_error, {path});
    tell_program(Message::kNoTemporaryDirectory, {path, tmpdir, error_text(error)});
    exit_program(system_error_number(error));
  }
  const platform::FileIdentity identity = platform::identity_of(file);
  for (const OpenFile& other : opened) {
    if (identity.known && platform::identity_of(other.file) == identity) {
      discard_outputs();
      say(open_error, {path});
      tell_program(Message::kSameFile, {path, other.path});
      exit_program(EINVAL);
    }
  }
  if (outputs_opened < std::size(output_names)) {
    output_names[outputs_opened++] = {path, open_error};
  }
  return file;
}

void keep_edits(std::FILE* output, const OpenFile& source) {
  platform::keep_edits(output, source.file);
  edits_source = source.path;
}

void commit_outputs() {
  platform::CommitNotes notes;
  const platform::CommitFailure failure = platform::commit_outputs(notes);
  std::string left;
  if (!notes.left.empty()) {
    left = program_diagnostic(Message::kCannotRemove, {notes.left, error_text(notes.left_error)});
  }
  if (failure.error == 0) {
    if (!left.empty()) {
      say_on_stderr(left);
    }
    if (!notes.unsynced.empty()) {
      tell_program(Message::kCannotSyncDirectory,
                   {notes.unsynced, error_text(notes.unsynced_error)});
    }
    return;
  }
  const std::string& path =
      failure.output < outputs_opened ? output_names[failure.output].path : edits_source;
  if (failure.edited) {
    say(output_names[failure.output].open_error, {path});
    tell_program(Message::kEditsKept, {path, edits_source});
    exit_program(EEXIST);
  }
  // A lack of room copying in place is 101. Old bytes that could not be written back are
  // named where they are kept.
  std::string diagnostic = program_diagnostic(Message::kCannotReplace, {error_text(failure.error)});
  if (!failure.kept.empty()) {
    diagnostic += '\n';
    diagnostic += program_diagnostic(Message::kOldBytesKept, {path, failure.kept});
  }
  if (!left.empty()) {
    diagnostic += '\n';
    diagnostic += left;
  }
  fatal_io_error(write_error_number(failure.error), 0, diagnostic);
}

}  // namespace menu
