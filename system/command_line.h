// What a program's command line asks for: a conversion of one base name with its options, the
// usage text, the banner, or the usage text as a usage error. Shared by both programs.
#pragma once

#include <string_view>

namespace menu {

enum class Request {
  kConvert,     // options, then one argument that is a base name
  kHelp,        // the one argument "--help", "-h" or "/?": the usage text, status 0
  kVersion,     // the one argument "--version": the banner line alone, status 0
  kUsageError,  // no base name, more than one, or an unknown option: the usage text, status
                // kUsageErrorStatus
};

// The exit status of a command line that is not one of the forms above.
inline constexpr int kUsageErrorStatus = 2;

// What the options before the base name ask for.
struct Options {
  bool utf8 = false;   // --utf8: the text files are UTF-8
  bool quiet = false;  // -q, --quiet: no banner and no final line
  bool force = false;  // -f, --force (the splitter's): text files edited since the menu are
                       // replaced all the same
};

// The options: each spelling sets its flag. A new option is a row here and a flag above.
struct OptionSpelling {
  std::string_view spelling;
  bool Options::*flag;
  bool splitter_only = false;  // an option of the splitter alone
};
inline constexpr OptionSpelling kOptionSpellings[] = {
    {"--utf8", &Options::utf8},         {"-q", &Options::quiet},
    {"--quiet", &Options::quiet},       {"-f", &Options::force, true},
    {"--force", &Options::force, true},
};

// The usage texts' line for the options, after their syntax line.
inline constexpr std::string_view kOptionsUsageLine =
    "Options before the name: -q, --utf8 (text files in UTF-8), -- (ends the options)";
// The splitter's, which has -f as well.
inline constexpr std::string_view kSplitterOptionsUsageLine =
    "Options before the name: -f (replaces edited text files), -q, --utf8 (text files in UTF-8), "
    "-- (ends the options)";

struct CommandLine {
  Request request = Request::kUsageError;
  Options options;
  std::string_view base_argument;  // for kConvert: the argument that names the menu
  // For kUsageError, why: and the unknown option, or the first argument past the base name.
  enum class Why { kNoBaseName, kUnknownOption, kExtraArgument } why = Why::kNoBaseName;
  std::string_view stray;
};

// Only a whole argument is a request, and only alone: "./--help" names a file called --help.
// Otherwise options come first, "--" ends them, and exactly one base name follows; any other
// argument that begins with "-" before the base name is a usage error, so that a mistyped
// option never becomes a file name ("-- -x" and "./-x" name the file -x).
// The splitter's options are those of both programs and its own (`splitter`).
CommandLine read_command_line(int argc, const char* const* argv, bool splitter = false);

}  // namespace menu
