// PAGEVIEW: draws a menu as the screen shows it, in the terminal, as a page or as a picture,
// or lists it as text.
#include <cstdlib>
#include <memory>
#include <string>

#include "system/console.h"
#include "system/paths.h"
#include "system/platform.h"
#include "viewer/entries.h"
#include "viewer/forms.h"
#include "viewer/screen.h"

namespace {

constexpr std::string_view kBanner = "PAGEVIEW version 0.2";

constexpr std::string_view kUsage[] = {
    kBanner,
    "",
    "Syntax: PAGEVIEW [options] [<path>\\]<Basic-file-name>[.DIS] ",
    "Options before the name: -q or --quiet, --utf8 or --cp437 (how a display",
    "  file is read), --plain (no colours), --rows N (25, 43 or 50), --list (the",
    "  menu as text), --html FILE (a page), --png FILE (a picture), --help,",
    "  --version, -- (ends the options)",
    "",
    "PAGEVIEW draws <bfn.MNU>, or <bfn.DIS> before it is joined, as the",
    "screen shows it: on standard output, or as a page or a picture.",
};

constexpr menu::OptionSpelling kOptions[] = {
    {"-q", &menu::Options::quiet},
    {"--quiet", &menu::Options::quiet},
    {"--utf8", &menu::Options::utf8},
    {"--cp437", &menu::Options::cp437},
    {"--plain", &menu::Options::plain},
    {"--list", &menu::Options::list},
    {"--rows", nullptr, &menu::Options::rows},
    {"--html", nullptr, &menu::Options::html},
    {"--png", nullptr, &menu::Options::png},
};

// The screen's height from --rows: 25, 43 or 50; anything else is a usage error.
int screen_rows(std::string_view rows) {
  if (rows.empty()) {
    return menu::view::kDefaultRows;
  }
  for (const std::string_view height : {"25", "43", "50"}) {
    if (rows == height) {
      return std::atoi(std::string(height).c_str());
    }
  }
  menu::usage_failure(menu::Message::kBadRows, {menu::printable(rows)});
}

// NAME and NAME.mnu read the menu file, NAME.dis the display file.
menu::view::Source source_of(std::string_view argument, const menu::Options& options) {
  menu::view::Source source;
  std::string extension(argument.substr(menu::base_name(argument).size()));
  for (char& c : extension) {
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  source.display_file = extension == ".dis";
  const menu::MenuPaths paths = menu::menu_paths(argument);
  source.path = source.display_file ? paths.display : paths.menu;
  // The one place the options choose how a display file is read: as the joiner reads it.
  source.mode = menu::text_mode(options);
  return source;
}

// "ESC[?25l": the sequence with its ESC spelled out.
std::string spelled(std::string_view sequence) {
  return "ESC" + menu::printable(sequence.substr(1));
}

// Draws every entry on `screen`, noting what is not drawn and what scrolls off; returns the
// page's title, the menu's header text (a display file's path).
std::string draw(const menu::view::Source& source, menu::view::Screen& screen) {
  menu::view::EntryReader entries(source);
  menu::view::Entry entry;
  screen.on_not_drawn([&source, &entry](std::string_view sequence, std::size_t at) {
    menu::Place place;
    place.path = source.path;
    if (source.display_file) {
      place.line = entry.line;
      place.column = at + 1;
    } else {
      place.record = entry.number + 1;
    }
    menu::tell(place, menu::Kind::kNote, menu::Message::kNotDrawn, {spelled(sequence)});
  });
  while (entries.next(entry)) {
    if (entry.number > 1) {
      screen.end_line();
    }
    screen.draw(entry.text, entry.number);
  }
  std::string title = source.path;
  if (entries.header() != nullptr) {
    title =
        menu::view::shown_characters(menu::view::text_field(entries.header() + menu::offset::text));
  }
  entries.close();
  if (const auto lost = screen.scrolled_off(); lost.first != 0) {
    const std::string rows = std::to_string(screen.rows());
    menu::say_on_stderr(
        source.path + ": " +
        (lost.first == lost.last
             ? menu::compose(menu::Message::kEntryScrollsOff, {std::to_string(lost.first), rows})
             : menu::compose(menu::Message::kEntriesScrollOff,
                             {std::to_string(lost.first), std::to_string(lost.last), rows})));
  }
  return title;
}

// The header line and a line an entry on standard output.
void list(const menu::view::Source& source) {
  menu::view::EntryReader entries(source);
  static menu::view::Output out(stdout, "standard output");
  if (entries.header() != nullptr) {
    out.line(menu::view::list_header(entries.header()));
  }
  menu::view::Entry entry;
  while (entries.next(entry)) {
    out.line(menu::view::list_entry(entry));
  }
  entries.close();
  out.close();
}

// The page: the screen, then a second reading of the file for the table of its entries.
void write_page(const menu::view::Source& source, const menu::view::Screen& screen,
                const std::string& title, std::FILE* file, std::string_view path) {
  auto out = std::make_unique<menu::view::Output>(file, path);
  menu::view::write_page_start(screen, title, !source.display_file, *out);
  menu::view::EntryReader entries(source);
  menu::view::Entry entry;
  while (entries.next(entry)) {
    menu::view::write_page_entry(entry, *out);
  }
  entries.close();
  menu::view::write_page_end(*out);
  out->close();
}

}  // namespace

int main(int argc, char** argv) {
  menu::Program program;
  program.banner = kBanner;
  program.usage = kUsage;
  program.options = kOptions;
  program.unknown_option = menu::Message::kViewUnknownOption;
  program.banner_first = false;  // standard output is the drawing
  const menu::CommandLine line = menu::start_program(argc, argv, program);
  const menu::Options& options = line.options;
  const int rows = screen_rows(options.rows);
  menu::say_on_stderr_from_now_on();
  const menu::view::Source source = source_of(line.base_argument, options);

  if (options.list) {
    list(source);
  }
  const bool files = !options.html.empty() || !options.png.empty();
  if (options.list && !files) {
    return 0;
  }
  static menu::view::Screen screen(rows);
  const std::string title = draw(source, screen);
  if (!files) {
    static menu::view::Output out(stdout, "standard output");
    // A Windows console without the colour sequences gets its own attributes.
    menu::view::Colours colours = menu::view::Colours::kNone;
    if (!options.plain) {
      colours = menu::platform::takes_colour_sequences(stdout) ? menu::view::Colours::kSequences
                                                               : menu::view::Colours::kConsole;
    }
    menu::view::write_terminal(screen, colours, out);
    out.close();
    return 0;
  }
  // The outputs are opened once the input has been read, and replaced only once both are
  // complete.
  const std::string html(options.html), png(options.png);
  std::FILE* page =
      html.empty() ? nullptr : menu::create_for_writing(html, menu::Message::kSnipOpenError);
  // The picture may not be the page (through a link or a second name).
  std::FILE* picture = nullptr;
  if (!png.empty() && page != nullptr) {
    picture = menu::create_for_writing(png, menu::Message::kSnipOpenError, {{page, html}});
  } else if (!png.empty()) {
    picture = menu::create_for_writing(png, menu::Message::kSnipOpenError);
  }
  if (page != nullptr) {
    write_page(source, screen, title, page, html);
  }
  if (picture != nullptr) {
    auto out = std::make_unique<menu::view::Output>(picture, png);
    menu::view::write_picture(screen, *out);
    out->close();
  }
  menu::commit_outputs();
  return 0;
}
