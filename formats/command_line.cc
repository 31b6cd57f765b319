// The command line's request.
#include "formats/command_line.h"

namespace menu {

Request classify_command_line(int argc, const char* const* argv) {
  if (argc != 2) {
    return Request::kUsageError;
  }
  const std::string_view argument = argv[1];
  if (argument == "--help" || argument == "-h" || argument == "/?") {
    return Request::kHelp;
  }
  if (argument == "--version") {
    return Request::kVersion;
  }
  return Request::kConvert;
}

}  // namespace menu
