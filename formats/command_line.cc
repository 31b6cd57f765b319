// The command line's request.
#include "formats/command_line.h"

namespace menu {

// Leaves the request at its default, kUsageError, until exactly one argument follows the quiet
// options. "-q menu" gives base 2 and a conversion; "-q --help" converts a base named --help,
// since help and version count only as the sole argument.
CommandLine read_command_line(int argc, const char* const* argv) {
  CommandLine line;
  if (argc == 2) {
    const std::string_view argument = argv[1];
    if (argument == "--help" || argument == "-h" || argument == "/?") {
      line.request = Request::kHelp;
      return line;
    }
    if (argument == "--version") {
      line.request = Request::kVersion;
      return line;
    }
  }
  int i = 1;
  while (i < argc && (std::string_view(argv[i]) == "-q" || std::string_view(argv[i]) == "--quiet")) {
    line.quiet = true;
    ++i;
  }
  if (i >= argc) {
    return line;
  }
  line.base = i;
  if (i + 1 < argc) {
    line.extra = i + 1;
    return line;
  }
  line.request = Request::kConvert;
  return line;
}

}  // namespace menu
