// PAGESNIP: splits a menu file into a display file and a command file.
#include <string>

#include "formats/command_line.h"
#include "formats/console.h"
#include "formats/paths.h"
#include "formats/platform.h"
#include "splitter/split.h"

namespace {

constexpr std::string_view kBanner = "PAGESNIP version 0.2";
constexpr std::string_view kOpenError = "Error occured opening : ";

void print_usage() {
  constexpr std::string_view kUsage[] = {
      kBanner,
      "",
      "Syntax: PAGESNIP [<path>\\]<MNU-file> ",
      "",
      "PAGESNIP reads the <MNU-file>.MNU and creates in the same",
      "directory <MNU-file>.DIS and <MNU-file>.CMD.",
  };
  menu::say(kUsage);
}

}  // namespace

int main(int argc, char** argv) {
  menu::start_up();
  menu::platform::utf8_arguments(argc, argv);
  switch (menu::classify_command_line(argc, argv)) {
    case menu::Request::kConvert:
      break;
    case menu::Request::kHelp:
      print_usage();
      return 0;
    case menu::Request::kVersion:
      menu::say(kBanner);
      return 0;
    case menu::Request::kUsageError:
      print_usage();
      return menu::kUsageErrorStatus;
  }
  menu::say(kBanner);
  const std::string base = menu::base_name(argv[1]);
  const std::string menu_path = base + ".mnu";
  const std::string display_path = base + ".dis";
  const std::string command_path = base + ".cmd";

  // Opened read-only: nothing is written to it, and a read-only menu must still split. The
  // text files are opened only once it has opened, and replaced only once both are complete.
  std::FILE* menu_file = menu::open_for_reading(menu_path, kOpenError);
  std::FILE* display_file = menu::create_for_writing(display_path, kOpenError);
  std::FILE* command_file = menu::create_for_writing(command_path, kOpenError);

  // Their buffers (64 KiB to read, 64 KiB and the line marks to write) are static, so that
  // nothing large sits on the stack.
  static menu::MenuReader menu(menu_file);
  static menu::TextWriter display(display_file);
  static menu::TextWriter command(command_file);
  menu::split(menu, display, command);
  display.close();
  command.close();
  menu.close();
  menu::commit_outputs();
  menu::say("Few, its done.");
  return 0;
}
