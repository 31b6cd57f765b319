// The command line's request.
#include "system/command_line.h"

namespace menu {
namespace {

// The option `argument` spells, or nullptr when it spells none.
const OptionSpelling* option_of(std::string_view argument,
                                std::span<const OptionSpelling> spellings) {
  // The match is on the whole argument, so a value joined on with "=" finds no row.
  for (const OptionSpelling& option : spellings) {
    if (argument == option.spelling) {
      return &option;
    }
  }
  return nullptr;
}

}  // namespace

CommandLine read_command_line(int argc, const char* const* argv,
                              std::span<const OptionSpelling> spellings) {
  // Starts as kUsageError with kNoBaseName, so the early returns for errors set only what differs.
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
      // Steps past "--" so that `i` stands at the base name, even one like "-x".
      ++i;
      break;
    }
    // The empty test comes first because an empty view has no character 0.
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
    // Without this test, ++i would reach argv[argc], which is null.
    if (i + 1 == argc) {
      line.why = CommandLine::Why::kNoValue;
      line.stray = argument;
      return line;
    }
    line.options.*option->value = argv[++i];
  }
  // Tested after the loop, so the order of the two options doesn't matter.
  if (line.options.utf8 && line.options.cp437) {
    line.why = CommandLine::Why::kUtf8AndCp437;
    return line;
  }
  // For "prog -q a b", argc is 4 and `i` is 2: 3 < 4, so "b" is stray. With no name left `i`
  // equals argc, and kNoBaseName stands.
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
