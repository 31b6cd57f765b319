// The command line's request.
#include "system/command_line.h"

namespace menu {
namespace {

// The flag `argument` spells, or nullptr when it spells none.
bool Options::*flag_of(std::string_view argument, bool splitter) {
  for (const OptionSpelling& option : kOptionSpellings) {
    if (argument == option.spelling && (splitter || !option.splitter_only)) {
      return option.flag;
    }
  }
  return nullptr;
}

}  // namespace

CommandLine read_command_line(int argc, const char* const* argv, bool splitter) {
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
  for (; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") {
      ++i;
      break;
    }
    if (argument.empty() || argument[0] != '-') {
      break;
    }
    bool Options::*flag = flag_of(argument, splitter);
    if (flag == nullptr) {
      line.why = CommandLine::Why::kUnknownOption;  // a usage error
      line.stray = argument;
      return line;
    }
    line.options.*flag = true;
  }
  if (i + 1 != argc) {
    if (i + 1 < argc) {
      line.why = CommandLine::Why::kExtraArgument;  // more than one base name
      line.stray = argv[i + 1];
    }
    return line;
  }
  line.request = Request::kConvert;
  line.base_argument = argv[i];
  return line;
}

}  // namespace menu
