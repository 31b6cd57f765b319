// The command line's request.
#include "system/command_line.h"

namespace menu {
namespace {

// The option `argument` spells, or nullptr when it spells none.
const OptionSpelling* option_of(std::string_view argument,
                                std::span<const OptionSpelling> spellings) {
  for (const OptionSpelling& option : spellings) {
    if (argument == option.spelling) {
      return &option;
    }
  }
  return nullptr;
}

// The first "--help" or "--version" before a "--", or a usage error when there is none.
Request request_among(int argc, const char* const* argv,
                      std::span<const OptionSpelling> spellings) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") {
      break;
    }
    if (argument == "--help" || argument == "-h" || argument == "/?") {
      return Request::kHelp;
    }
    if (argument == "--version") {
      return Request::kVersion;
    }
    if (const OptionSpelling* option = option_of(argument, spellings);
        option != nullptr && option->value != nullptr) {
      ++i;  // its value
    }
  }
  return Request::kUsageError;
}

}  // namespace

CommandLine read_command_line(int argc, const char* const* argv,
                              std::span<const OptionSpelling> spellings) {
  CommandLine line;
  line.request = request_among(argc, argv, spellings);
  if (line.request != Request::kUsageError) {
    return line;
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
    const OptionSpelling* option = option_of(argument, spellings);
    if (option == nullptr) {
      line.why = CommandLine::Why::kUnknownOption;  // a usage error
      line.stray = argument;
      return line;
    }
    if (option->flag != nullptr) {
      line.options.*option->flag = true;
      continue;
    }
    if (i + 1 == argc) {
      line.why = CommandLine::Why::kNoValue;
      line.stray = argument;
      return line;
    }
    line.options.*option->value = argv[++i];
  }
  if (line.options.utf8 && line.options.cp437) {
    line.why = CommandLine::Why::kUtf8AndCp437;
    return line;
  }
  if (i + 1 != argc) {
    if (i + 1 < argc) {
      line.why = CommandLine::Why::kExtraArgument;  // more than one base name
      line.stray = argv[i + 1];
      line.base_index = i;
    }
    return line;
  }
  line.request = Request::kConvert;
  line.base_argument = argv[i];
  line.base_index = i;
  return line;
}

}  // namespace menu
