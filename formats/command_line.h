// What a program's command line asks for: a conversion of one base name, the usage text, the
// banner, or the usage text as a usage error. Shared by both programs.
#pragma once

#include <string_view>

namespace menu {

enum class Request {
  kConvert,     // one argument that is a base name, after the options
  kHelp,        // the one argument "--help", "-h" or "/?": the usage text, status 0
  kVersion,     // the one argument "--version": the banner line alone, status 0
  kUsageError,  // no base name, or more than one argument: the usage text, status kUsageErrorStatus
};

// The exit status of a command line with a wrong number of arguments.
inline constexpr int kUsageErrorStatus = 2;

struct CommandLine {
  Request request = Request::kUsageError;
  bool quiet = false;         // -q or --quiet before the base name: no banner, no final line
  int base = 0;               // argv index of the base name of a conversion
  int extra = 0;              // argv index of the first argument past the base name, or 0
};

// Only a whole argument is a request: "./--help" names a file called --help.
CommandLine read_command_line(int argc, const char* const* argv);

}  // namespace menu
