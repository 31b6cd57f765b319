// What a program's command line asks for: a conversion of one base name with its options, the
// usage text, the banner, or the usage text as a usage error. Shared by both programs.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace menu {

enum class Request {
  kConvert,     // options, then one argument that is a base name
  kHelp,        // "--help", "-h" or "/?" among the options: the usage text, status 0
  kVersion,     // "--version" among the options: the banner line alone, status 0
  kUsageError,  // no base name, more than one, or an unknown option: status kUsageErrorStatus
};

// The exit status of a command line that is not one of the forms above.
inline constexpr int kUsageErrorStatus = 2;

// How a program reads (and the splitter writes) the text files: a plain value any program can
// hand to its text readers and writers.
enum class TextMode : std::uint8_t {
  kDecide,       // no option: a mark, else UTF-8 where the bytes are UTF-8, else code page 437
  kUtf8,         // --utf8: UTF-8 where no mark says otherwise
  kCodePage437,  // --cp437: code page 437 bytes, byte for byte, marks included
};

// What the options before the base name ask for.
struct Options {
  bool utf8 = false;    // --utf8: the text files are UTF-8
  bool cp437 = false;   // --cp437: the text files are code page 437 bytes as they stand
  bool quiet = false;   // -q, --quiet: no banner and no final line
  bool strict = false;  // --strict: a warning fails the run, and nothing is written
  // The splitter's own.
  bool force = false;  // -f, --force: text files edited since the menu are replaced all the same
  // The viewer's own.
  bool plain = false;     // --plain: the drawing without colours
  bool list = false;      // --list: the menu as lines of text
  std::string_view rows;  // --rows N: the screen's height
  std::string_view html;  // --html FILE: the page to write
  std::string_view png;   // --png FILE: the picture to write
};

// The text mode the options give; --utf8 and --cp437 together are a usage error, found by
// read_command_line().
constexpr TextMode text_mode(const Options& options) {
  if (options.cp437) {
    return TextMode::kCodePage437;
  }
  return options.utf8 ? TextMode::kUtf8 : TextMode::kDecide;
}

// The options: each spelling sets its flag, or takes the next argument as its value. A new
// option is a row here and a member above.
struct OptionSpelling {
  std::string_view spelling;
  bool Options::*flag = nullptr;
  std::string_view Options::*value = nullptr;
};
// clang-format off
inline constexpr OptionSpelling kOptionSpellings[] = {
    {"--utf8", &Options::utf8},
    {"--cp437", &Options::cp437},
    {"-q", &Options::quiet},
    {"--quiet", &Options::quiet},
    {"--strict", &Options::strict},
};
// clang-format on

// The splitter's: the converters' and its own.
// clang-format off
inline constexpr OptionSpelling kSplitterOptionSpellings[] = {
    {"--utf8", &Options::utf8},
    {"--cp437", &Options::cp437},
    {"-q", &Options::quiet},
    {"--quiet", &Options::quiet},
    {"--strict", &Options::strict},
    {"-f", &Options::force},
    {"--force", &Options::force},
};
// clang-format on

// The usage texts' line for the options, after their syntax line.
inline constexpr std::string_view kOptionsUsageLines[] = {
    "Options before the name: -q or --quiet (no banner, no final line),",
    "  --utf8 (text files in UTF-8), --cp437 (byte for byte),",
    "  --strict (a warning fails the run and nothing is written),",
    "  --help, --version, -- (ends the options)",
};
// The splitter's, which has -f as well.
inline constexpr std::string_view kSplitterOptionsUsageLines[] = {
    "Options before the name: -q or --quiet (no banner, no final line),",
    "  --utf8 (text files in UTF-8), --cp437 (byte for byte),",
    "  --strict (a warning fails the run and nothing is written),",
    "  -f or --force (replaces text files edited since the menu),",
    "  --help, --version, -- (ends the options)",
};

struct CommandLine {
  Request request = Request::kUsageError;
  Options options;
  std::string_view base_argument;  // for kConvert: the argument that names the menu
  int base_index = 0;  // for kConvert and kExtraArgument: where the base name stands in argv
  // For kUsageError, why: and the unknown option, or the first argument past the base name.
  enum class Why {
    kNoBaseName,
    kUnknownOption,
    kExtraArgument,
    kUtf8AndCp437,  // both --utf8 and --cp437
    kNoValue,       // an option that takes a value at the end of the line
  } why = Why::kNoBaseName;
  std::string_view stray;
};

// Only a whole argument is a request: "./--help" names a file called --help. "--help" (or "-h",
// "/?") and "--version" anywhere before a "--" win over everything else, the first of them
// standing; a value an option takes is no request. Otherwise options come first, "--" ends them,
// and exactly one base name follows; any other argument that begins with "-" before the base name
// is a usage error, so that a mistyped option never becomes a file name ("-- -x" and "./-x" name
// the file -x). --utf8 and --cp437 exclude each other. `spellings` are the program's options (the
// converters' by default); an option that takes a value takes the next argument, whatever it is,
// and is a usage error at the end of the line.
CommandLine read_command_line(int argc, const char* const* argv,
                              std::span<const OptionSpelling> spellings = kOptionSpellings);

}  // namespace menu
