// The viewer's forms of a menu: the screen for a terminal, as a picture and as a page, and the
// menu as lines of text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/entries.h"
#include "viewer/output.h"
#include "viewer/screen.h"

namespace menu::view {

// The UTF-8 of the characters a text shows, its escape sequences left out: code page 437 as
// the screen draws it, control bytes as their pictures.
std::string shown_characters(std::string_view text);

// How the terminal lines show colours: not at all, as 16-colour SGR sequences (bright colours
// as 90..97, blink as 5, a reset at each line's end), or as a console's own attributes.
enum class Colours : std::uint8_t { kNone, kSequences, kConsole };

// The screen as lines of UTF-8, one a row, each without its trailing blanks.
void write_terminal(const Screen& screen, Colours colours, Output& out);

// The screen as a PNG, 8 by 16 pixels a cell in the console font's glyphs, blink drawn steady.
void write_picture(const Screen& screen, Output& out);

// The page's parts: its head (title, style) and the screen; one row of the entries' table;
// its end.
void write_page_start(const Screen& screen, std::string_view title, bool menu_file, Output& out);
void write_page_entry(const Entry& entry, Output& out);
void write_page_end(Output& out);

// The header line and the lines of the entries, as --list writes them.
std::string list_header(const std::uint8_t* header);
std::string list_entry(const Entry& entry);

}  // namespace menu::view
