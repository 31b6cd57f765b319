// PAGEWELD: joins a display file and a command file into a menu file.
#include <string>

#include "joiner/join.h"
#include "system/console.h"
#include "system/paths.h"

namespace {

constexpr std::string_view kBanner = "PAGEWELD version 0.2";
constexpr menu::Message kOpenError = menu::Message::kWeldOpenError;

constexpr std::string_view kUsage[] = {
    kBanner,
    "",
    "Syntax: PAGEWELD [<path>\\]<Basic-file-name> ",
    menu::kOptionsUsageLines[0],
    menu::kOptionsUsageLines[1],
    menu::kOptionsUsageLines[2],
    menu::kOptionsUsageLines[3],
    "",
    "[<path>\\]<Basic-File-Name> for short: BFN",
    "",
    "<bfn.DIS> = Display-File to be submerged. This file will be used",
    "            to create the output to the screen.",
    "",
    "<bfn.CMD> = Command-File to be submerged. This file will be used",
    "            to create the menu-functions.",
    "",
    "<bfn.MNU> = Menu-File to be created. This file will be the",
    "            result of the previous two files.",
};

}  // namespace

int main(int argc, char** argv) {
  const menu::CommandLine line = menu::start_program(argc, argv, kBanner, kUsage);
  const menu::MenuPaths paths = menu::menu_paths(line.base_argument);
  const std::string& display_path = paths.display;
  const std::string& command_path = paths.command;
  const std::string& menu_path = paths.menu;

  // The menu file is opened only once both inputs have opened, and replaced only once it is
  // complete; it may be neither of them.
  std::FILE* display_file = menu::open_for_reading(display_path, kOpenError);
  std::FILE* command_file = menu::open_for_reading(command_path, kOpenError);
  std::FILE* menu_file = menu::create_for_writing(
      menu_path, kOpenError, {{display_file, display_path}, {command_file, command_path}});

  // The stream buffers (64 KiB to read, 256 KiB and the record marks to write) are static, so
  // that nothing large sits on the stack.
  // The warnings quote the command file's text in its own encoding: in UTF-8 once it is
  // known to be UTF-8 or UTF-16.
  const menu::TextMode mode = menu::text_mode(line.options);
  static menu::TextReader display(display_file, display_path, mode);
  static menu::TextReader command(command_file, command_path, mode);
  command.quote_in_its_encoding();
  static menu::MenuWriter records(menu_file, menu_path);
  menu::Reporter& report = menu::console_reporter();
  menu::join(display, command, records, report);
  display.close();
  command.close();
  records.close();
  menu::finish_conversion(line.options);
  return 0;
}
