// PAGESNIP: splits a menu file into a display file and a command file.
#include <string>

#include "formats/menu_file.h"
#include "splitter/split.h"
#include "system/console.h"
#include "system/paths.h"

namespace {

constexpr std::string_view kBanner = "PAGESNIP version 0.2";
constexpr menu::Message kOpenError = menu::Message::kSnipOpenError;

constexpr std::string_view kUsage[] = {
    kBanner,
    "",
    "Syntax: PAGESNIP [<path>\\]<MNU-file> ",
    menu::kSplitterOptionsUsageLines[0],
    menu::kSplitterOptionsUsageLines[1],
    menu::kSplitterOptionsUsageLines[2],
    menu::kSplitterOptionsUsageLines[3],
    menu::kSplitterOptionsUsageLines[4],
    "",
    "PAGESNIP reads the <MNU-file>.MNU and creates in the same",
    "directory <MNU-file>.DIS and <MNU-file>.CMD.",
};

}  // namespace

int main(int argc, char** argv) {
  menu::Program program;
  program.banner = kBanner;
  program.usage = kUsage;
  program.options = menu::kSplitterOptionSpellings;
  program.unknown_option = menu::Message::kUnknownSplitterOption;
  const menu::CommandLine line = menu::start_program(argc, argv, program);
  const menu::MenuPaths paths = menu::menu_paths(line.base_argument);
  const std::string& menu_path = paths.menu;
  const std::string& display_path = paths.display;
  const std::string& command_path = paths.command;

  // Opened read-only: nothing is written to it, and a read-only menu must still split. The
  // text files are opened only once it has opened and its size is a whole number of records,
  // and replaced only once both are complete. Neither may be the menu file or the other text
  // file, and one edited since the menu was written is kept unless forced.
  std::FILE* menu_file = menu::open_for_reading(menu_path, kOpenError);
  menu::check_whole_records(menu_file, menu_path);
  const menu::OpenFile menu_opened{menu_file, menu_path};
  std::FILE* display_file = menu::create_for_writing(display_path, kOpenError, {menu_opened});
  std::FILE* command_file = menu::create_for_writing(command_path, kOpenError,
                                                     {menu_opened, {display_file, display_path}});
  if (!line.options.force) {
    menu::keep_edits(display_file, menu_opened);
    menu::keep_edits(command_file, menu_opened);
  }

  // Their buffers (64 KiB to read, 64 KiB and the line marks to write) are static, so that
  // nothing large sits on the stack.
  static menu::MenuReader records(menu_file, menu_path);
  // With --utf8 both text files are written in UTF-8, with --cp437 as code page 437 bytes;
  // without either, as code page 437 bytes unless they would read back otherwise.
  const menu::TextMode mode = menu::text_mode(line.options);
  static menu::TextWriter display(display_file, display_path, mode);
  static menu::TextWriter command(command_file, command_path, mode);
  menu::split(records, display, command, menu::console_reporter());
  display.close();
  command.close();
  records.close();
  menu::finish_conversion(line.options);
  return 0;
}
