// The terminal lines, the listing and the page.
#include "viewer/forms.h"

#include <array>
#include <cstdio>

#include "formats/entry_line_writer.h"
#include "system/code_page_437.h"

namespace menu::view {
namespace {

constexpr std::uint8_t kEscape = 0x1B;

// The UTF-8 of the character the screen shows for `byte`.
void append_glyph(std::uint8_t byte, std::string& out) {
  // The bytes written are not taken to end in a zero; their number comes from the end pointer.
  char utf8[kMostUtf8PerByte];
  const char* const end = put_utf8_character(code_page_437_glyph(byte), utf8);
  out.append(utf8, static_cast<std::size_t>(end - utf8));
}

// A blank that shows nothing but the screen's black.
bool is_blank(const Cell& cell) {
  // The foreground is ignored because these characters show no ink, but a coloured background
  // makes even a space visible.
  return (cell.character == ' ' || cell.character == 0 || cell.character == 0xFF) &&
         cell.background == 0;
}

// The columns of a row up to its last cell that is not a blank.
int shown_columns(const Screen& screen, int row) {
  // Gives a count, not an index: 0 for a row of blanks. Blanks between visible cells are kept, so
  // an A in column 0 and a B in column 5 give 6.
  int end = kColumns;
  while (end > 0 && is_blank(screen.at(row, end - 1))) {
    --end;
  }
  return end;
}

// "\x1b[0;93;44;5m" for bright yellow on blue, blinking.
void append_sgr(const Cell& cell, std::string& out) {
  // The table swaps the red and blue bits, so it serves in both directions. Foreground 14 takes
  // base 90 and its low bits 6 become 3, giving 93; background 1 becomes 4, giving 44.
  const int foreground = (cell.foreground < 8 ? 30 : 90) + kAnsiToPc[cell.foreground & 7];
  const int background = 40 + kAnsiToPc[cell.background & 7];
  // The leading 0 clears what the last sequence set, so blinking ends without a code of its own.
  out += "\x1b[0;" + std::to_string(foreground) + ';' + std::to_string(background);
  out += cell.blink ? ";5m" : "m";
}

bool same_colours(const Cell& a, const Cell& b) {
  return a.foreground == b.foreground && a.background == b.background && a.blink == b.blink;
}

// A row as runs of one colour each, for a console's own attributes.
void write_console_row(const Screen& screen, int row, Output& out) {
  // A piece starts at most once a column, so kColumns slots are enough for any row.
  std::array<std::string, kColumns> texts;
  std::array<platform::ColouredPiece, kColumns> pieces;
  std::size_t count = 0;
  const int end = shown_columns(screen, row);
  for (int c = 0; c < end; ++c) {
    const Cell& cell = screen.at(row, c);
    // The first column always opens a piece, so count is at least 1 when it indexes `texts` below.
    if (c == 0 || !same_colours(cell, screen.at(row, c - 1))) {
      // Background in the high four bits: 14 on 1 gives 0x1E. Blinking is not passed on, though a
      // change of it still starts a new piece.
      pieces[count].attribute = static_cast<std::uint8_t>(cell.background << 4 | cell.foreground);
      ++count;
    }
    append_glyph(cell.character, texts[count - 1]);
  }
  // Done once the texts are complete, as appending to a string can move its characters.
  for (std::size_t i = 0; i < count; ++i) {
    pieces[i].utf8 = texts[i];
  }
  out.coloured_line({pieces.data(), count});
}

// The entry line as the splitter writes it, its code page 437 bytes as UTF-8.
std::string entry_line(const std::uint8_t* record) {
  // Each call overwrites this buffer; the caller gets a string of its own.
  static char line[kLongestEntryLine];
  const char* const end = compose_entry_line(line, record);
  std::string utf8;
  for (const char* c = line; c != end; ++c) {
    char bytes[kMostUtf8PerByte];
    const char* const to = put_utf8(static_cast<std::uint8_t>(*c), bytes);
    utf8.append(bytes, static_cast<std::size_t>(to - bytes));
  }
  return utf8;
}

// Works byte by byte on UTF-8, since the bytes of a longer character are all 0x80 or above and
// match no case.
void append_html_escaped(std::string_view utf8, std::string& out) {
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

// Eight bytes hold the #, six digits and the closing zero.
std::string hex_colour(int colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(kPalette[colour]));
  return text;
}

// The style of the page: the screen's font and colours, the table's lines.
std::string page_style() {
  std::string style =
      "body { background: #000000; color: #AAAAAA; margin: 8px; "
      "font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", \"Courier New\", monospace; }\n"
      "pre { font-family: inherit; font-size: 16px; line-height: 16px; margin: 0 0 16px 0; "
      "background: #000000; color: #AAAAAA; display: inline-block; }\n"
      ".k { animation: k 1s step-end infinite; }\n"
      "@keyframes k { 50% { color: transparent; } }\n"
      "table { border-collapse: collapse; font-size: 14px; }\n"
      "th, td { border: 1px solid #555555; padding: 2px 8px; text-align: left; "
      "white-space: pre; }\n";
  // page_row builds these class names from the cells' numbers, so the two must change together.
  for (int c = 0; c < 16; ++c) {
    style += ".f" + std::to_string(c) + " { color: " + hex_colour(c) + "; }\n";
  }
  for (int c = 0; c < 8; ++c) {
    style += ".b" + std::to_string(c) + " { background: " + hex_colour(c) + "; }\n";
  }
  return style;
}

// A row of the screen as spans of its colours; light grey on black needs none.
std::string page_row(const Screen& screen, int row) {
  std::string html;
  const Cell plain;
  Cell current = plain;
  for (int c = 0; c < kColumns; ++c) {
    const Cell& cell = screen.at(row, c);
    if (!same_colours(cell, current)) {
      // The old span is closed before a new one opens, so spans never nest. A red a before a plain
      // b gives <span class="f4 b0">a</span>b.
      if (!same_colours(current, plain)) {
        html += "</span>";
      }
      if (!same_colours(cell, plain)) {
        html += "<span class=\"f" + std::to_string(cell.foreground) + " b" +
                std::to_string(cell.background) + (cell.blink ? " k\">" : "\">");
      }
      current = cell;
    }
    std::string glyph;
    append_glyph(cell.character, glyph);
    append_html_escaped(glyph, html);
  }
  // No span crosses the end of a row, so each row stands alone.
  if (!same_colours(current, plain)) {
    html += "</span>";
  }
  return html;
}

}  // namespace

// Drops the sequences instead of acting on them: "A", ESC[31m, "B" gives "AB", and even cursor
// moves leave no gap.
std::string shown_characters(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte == kEscape && (i + 1 == text.size() || text[i + 1] == '[')) {
      // A sequence: parameter and intermediate bytes, then its final byte.
      i += 2;
      // After an ESC that ends the text, i is already one past the size, so each look at text[i]
      // needs its bounds check first.
      while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x3F) {
        ++i;
      }
      // A final byte is swallowed by the outer loop's step. Any other byte is stepped back from,
      // so that the same step lands on it: in ESC[1 CR X, both the CR and the X are shown.
      if (i < text.size() && (text[i] < 0x40 || text[i] > 0x7E)) {
        --i;  // broken by a byte that shows as itself
      }
      continue;
    }
    append_glyph(byte, out);
  }
  return out;
}

void write_terminal(const Screen& screen, Colours colours, Output& out) {
  for (int row = 0; row < screen.rows(); ++row) {
    if (colours == Colours::kConsole) {
      write_console_row(screen, row, out);
      continue;
    }
    std::string line;
    // Starts afresh on each row, which holds because every row written with sequences ends in a
    // reset.
    Cell current;
    const int end = shown_columns(screen, row);
    for (int c = 0; c < end; ++c) {
      const Cell& cell = screen.at(row, c);
      if (colours == Colours::kSequences && !same_colours(cell, current)) {
        append_sgr(cell, line);
        current = cell;
      }
      append_glyph(cell.character, line);
    }
    if (colours == Colours::kSequences) {
      line += "\x1b[0m";
    }
    out.line(line);
  }
}

// Comes first, then write_page_entry for each entry, then write_page_end, which closes the table
// and body opened here. `menu_file` must agree with whether the entries have records, or the
// headings will not fit the cells.
void write_page_start(const Screen& screen, std::string_view title, bool menu_file, Output& out) {
  std::string head =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  append_html_escaped(title, head);
  head += "</title>\n<style>\n" + page_style() + "</style>\n</head>\n<body>\n<pre>";
  out.write(head);
  for (int row = 0; row < screen.rows(); ++row) {
    out.write(page_row(screen, row));
    out.write(row + 1 < screen.rows() ? "\n" : "</pre>\n");
  }
  out.write(menu_file ? "<table>\n<tr><th>Entry</th><th>Hot key</th><th>Function</th>"
                        "<th>Options</th><th>Text</th></tr>\n"
                      : "<table>\n<tr><th>Line</th><th>Text</th></tr>\n");
}

void write_page_entry(const Entry& entry, Output& out) {
  std::string row = "<tr><td>" + std::to_string(entry.number) + "</td>";
  if (entry.record != nullptr) {
    const std::string line = entry_line(entry.record);
    // The first blank parts the function from the options: "7 /SEC=1" gives "7" and "/SEC=1".
    // Without a blank the whole line is the function and the options stay empty.
    const std::size_t blank = line.find(' ');
    std::string hot;
    if (entry.record[offset::function] != 0 && entry.record[offset::HOT] != 0) {
      append_glyph(entry.record[offset::HOT + 1], hot);
    }
    row += "<td>";
    append_html_escaped(hot, row);
    row += "</td><td>" + line.substr(0, blank) + "</td><td>";
    append_html_escaped(blank == std::string::npos ? "" : line.substr(blank + 1), row);
    row += "</td>";
  }
  row += "<td>";
  append_html_escaped(shown_characters(entry.text), row);
  row += "</td></tr>\n";
  out.write(row);
}

void write_page_end(Output& out) { out.write("</table>\n</body>\n</html>\n"); }

// Reads the header unchecked, so it must not be called with the nullptr that EntryReader::header
// gives for a display file or an empty menu file.
std::string list_header(const std::uint8_t* header) {
  std::string line =
      std::to_string(header[offset::FGC]) + ' ' + std::to_string(header[offset::BGC]) + ' ';
  const std::string_view text = text_field(header + offset::text);
  for (const char c : text) {
    char bytes[kMostUtf8PerByte];
    const char* const to = put_utf8(static_cast<std::uint8_t>(c), bytes);
    line.append(bytes, static_cast<std::size_t>(to - bytes));
  }
  return line;
}

// A menu entry is its entry line, a tab and its text; a display line is the text alone.
std::string list_entry(const Entry& entry) {
  std::string line;
  if (entry.record != nullptr) {
    line = entry_line(entry.record) + '\t';
  }
  return line + shown_characters(entry.text);
}

}  // namespace menu::view
