// What a program's command line asks for: a conversion of one base name, the usage text, the
// banner, or the usage text as a usage error. Shared by both programs.
#pragma once

#include <string_view>

namespace menu {

enum class Request {
  kConvert,     // one argument that is a base name
  kHelp,        // the one argument "--help", "-h" or "/?": the usage text, status 0
  kVersion,     // the one argument "--version": the banner line alone, status 0
  kUsageError,  // no argument, or more than one: the usage text, status kUsageErrorStatus
};

// The exit status of a command line with a wrong number of arguments.
inline constexpr int kUsageErrorStatus = 2;

// Only a whole argument is a request: "./--help" names a file called --help.
Request classify_command_line(int argc, const char* const* argv);

}  // namespace menu
