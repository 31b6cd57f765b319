// The screen's bytes, moves, colours and modes.
#include "viewer/screen.h"

#include <algorithm>

namespace menu::view {
namespace {

// Turns each entry's bytes into moves, style changes and cells on a fixed grid. Drawing splits the
// text into escape sequences, which are parsed and carried out, and single bytes, which move the
// cursor or fill a cell. Cursor, attributes, saved position and wrap mode carry over from one
// entry to the next, so entries must be drawn in order. Each filled cell remembers its entry, from
// which the entries lost by scrolling are worked out.
constexpr std::uint8_t kEscape = 0x1B;
// Kinds of sequences not drawn, each noted once: a final byte after each private marker (none,
// '<', '=', '>', '?'), and a sequence broken by a control byte.
constexpr std::size_t kBrokenKind = 5 * 128;

// Parameter `n` (from 0) of a ';'-separated list, or `fallback` when it is missing or empty.
// Values are capped far beyond any screen.
int parameter(std::string_view parameters, int n, int fallback) {
  // Each pass drops one value and its semicolon: for "1;5" and n 1, "5" is left. Running out of
  // semicolons means the value is missing.
  for (; n > 0; --n) {
    const std::size_t semicolon = parameters.find(';');
    if (semicolon == std::string_view::npos) {
      return fallback;
    }
    parameters.remove_prefix(semicolon + 1);
  }
  int value = 0;
  bool any = false;
  for (const char c : parameters) {
    if (c < '0' || c > '9') {
      break;
    }
    // The cap is applied at each digit, so a long run of digits cannot overflow the int.
    value = std::min(value * 10 + (c - '0'), 9999);
    any = true;
  }
  return any ? value : fallback;
}

// The private marker's place among '<', '=', '>', '?' (from 1), 0 for none.
std::size_t marker_of(std::string_view parameters) {
  if (parameters.empty() || parameters[0] < '<' || parameters[0] > '?') {
    return 0;
  }
  return static_cast<std::size_t>(parameters[0] - '<') + 1;
}

}  // namespace

Screen::Screen(int rows) : rows_(std::clamp(rows, 1, kMostRows)) {}

// Bright stays with whatever ends up as the foreground: bright 4 on 1 gives 12 on 1, and reversed
// 9 on 4. Concealment comes last so that it hides reversed text too.
Cell Screen::styled(std::uint8_t character) const {
  const auto bright = static_cast<std::uint8_t>(attributes_.bright ? 8 : 0);
  Cell cell;
  cell.character = character;
  cell.foreground = attributes_.foreground | bright;
  cell.background = attributes_.background;
  if (attributes_.reverse) {
    cell.foreground = attributes_.background | bright;
    cell.background = attributes_.foreground;
  }
  if (attributes_.concealed) {
    cell.foreground = cell.background;
  }
  cell.blink = attributes_.blink;
  return cell;
}

void Screen::draw(std::string_view text, std::uint32_t entry) {
  entry_ = entry;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte == kEscape && i + 1 == text.size()) {
      return;  // cut
    }
    if (byte == kEscape && text[i + 1] == '[') {
      const std::size_t length = sequence(text, i);
      if (length == 0) {
        return;  // cut
      }
      i += length;
      continue;
    }
    // An ESC not followed by '[' also comes here and is put as a character.
    control(byte);
    ++i;
  }
}

void Screen::end_line() {
  column_ = 0;
  line_feed();
}

void Screen::control(std::uint8_t byte) {
  switch (byte) {
    case '\r':
      column_ = 0;
      return;
    case '\n':
      line_feed();
      return;
    case '\b':
      column_ = std::max(column() - 1, 0);
      return;
    case '\t':
      // Moves without writing: column 10 goes to 16, and 75 stops at 79 rather than wrapping.
      column_ = std::min((column() / 8 + 1) * 8, kColumns - 1);
      return;
    case '\a':
      return;
    default:
      put(byte);
  }
}

void Screen::put(std::uint8_t character) {
  // The wrap waits for the next character, so filling the last column of the bottom row does not
  // scroll by itself. With wrap off the last cell is overwritten instead.
  if (column_ == kColumns) {
    if (wrap_) {
      column_ = 0;
      line_feed();
    } else {
      column_ = kColumns - 1;
    }
  }
  const std::size_t i = index(row_, column_);
  cells_[i] = styled(character);
  owners_[i] = entry_;
  ++column_;
}

void Screen::line_feed() {
  if (row_ + 1 < rows_) {
    ++row_;
  } else {
    scroll_up();
  }
}

void Screen::scroll_up() {
  for (int c = 0; c < kColumns; ++c) {
    const std::uint32_t owner = owners_[index(0, c)];
    if (owner != 0) {
      lost_.first = lost_.first == 0 ? owner : std::min(lost_.first, owner);
      lost_.last = std::max(lost_.last, owner);
    }
  }
  std::copy(cells_.begin() + kColumns, cells_.begin() + index(rows_, 0), cells_.begin());
  std::copy(owners_.begin() + kColumns, owners_.begin() + index(rows_, 0), owners_.begin());
  clear(static_cast<int>(index(rows_ - 1, 0)), static_cast<int>(index(rows_, 0)));
}

void Screen::clear(int from, int to) {
  // Blanks take the current style, so a coloured or reversed one fills the cleared area; owner 0
  // marks them as belonging to no entry.
  const Cell blank = styled(' ');
  for (int i = from; i < to; ++i) {
    cells_[static_cast<std::size_t>(i)] = blank;
    owners_[static_cast<std::size_t>(i)] = 0;
  }
}

Screen::Lost Screen::scrolled_off() const {
  std::uint32_t first_shown = 0;
  for (int i = 0; i < rows_ * kColumns; ++i) {
    const std::uint32_t owner = owners_[static_cast<std::size_t>(i)];
    if (owner != 0 && (first_shown == 0 || owner < first_shown)) {
      first_shown = owner;
    }
  }
  Lost lost = lost_;
  // Entries from the first one still shown are cut from the range: 1 to 5 lost with 4 still shown
  // gives 1 to 3. If 1 is still shown, last becomes 0 and the result is empty.
  if (first_shown != 0 && lost.last >= first_shown) {
    lost.last = first_shown - 1;
  }
  return lost.first != 0 && lost.first <= lost.last ? lost : Lost{};
}

std::size_t Screen::sequence(std::string_view text, std::size_t at) {
  // Parameter bytes 0x30..0x3F, intermediate bytes 0x20..0x2F, then the final byte.
  std::size_t i = at + 2;
  while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x3F) {
    ++i;
  }
  if (i == text.size()) {
    return 0;
  }
  const auto final = static_cast<unsigned char>(text[i]);
  if (final < 0x40 || final > 0x7E) {
    // Broken by another byte, which then acts as itself.
    note(text.substr(at, i - at), at, kBrokenKind);
    return i - at;
  }
  const std::string_view parameters = text.substr(at + 2, i - at - 2);
  if (!carry_out(parameters, static_cast<char>(final))) {
    // For ESC[?25l the kind is 4 * 128 + 108 = 620, below kBrokenKind at 640, so the two cannot
    // collide.
    note(text.substr(at, i + 1 - at), at, marker_of(parameters) * 128 + final);
  }
  return i + 1 - at;
}

bool Screen::carry_out(std::string_view parameters, char final) {
  // A count of zero moves by one, like a missing count.
  const int n = std::max(parameter(parameters, 0, 1), 1);
  if (marker_of(parameters) != 0) {
    return (final == 'h' || final == 'l') && set_mode(parameters, final == 'h');
  }
  switch (final) {
    case 'A':
      row_ = std::max(row_ - n, 0);
      // Going through column() gives up a pending wrap, so the next character lands in the last
      // column of the new row.
      column_ = column();
      return true;
    case 'B':
      row_ = std::min(row_ + n, rows_ - 1);
      column_ = column();
      return true;
    case 'C':
      column_ = std::min(column() + n, kColumns - 1);
      return true;
    case 'D':
      column_ = std::max(column() - n, 0);
      return true;
    case 'H':
    case 'f':
      // Positions count from 1 and are clamped: on 25 rows, "99;0" becomes row 24, column 0.
      row_ = std::clamp(parameter(parameters, 0, 1), 1, rows_) - 1;
      column_ = std::clamp(parameter(parameters, 1, 1), 1, kColumns) - 1;
      return true;
    case 's':
      saved_row_ = row_;
      saved_column_ = column();
      return true;
    case 'u':
      row_ = saved_row_;
      column_ = saved_column_;
      return true;
    case 'J':
      if (parameter(parameters, 0, 0) != 2) {
        return false;
      }
      clear(0, rows_ * kColumns);
      row_ = column_ = 0;
      return true;
    case 'K':
      if (parameter(parameters, 0, 0) != 0) {
        return false;
      }
      clear(static_cast<int>(index(row_, column())), static_cast<int>(index(row_ + 1, 0)));
      return true;
    case 'm':
      return select_graphics(parameters);
    default:
      return false;
  }
}

bool Screen::select_graphics(std::string_view parameters) {
  bool all_known = true;
  // An empty list counts as one code, 0, so a bare ESC[m resets the style.
  const auto count = static_cast<int>(std::count(parameters.begin(), parameters.end(), ';')) + 1;
  for (int k = 0; k < count; ++k) {
    const int code = parameter(parameters, k, 0);
    if (code >= 30 && code <= 37) {
      attributes_.foreground = kAnsiToPc[code - 30];
    } else if (code >= 40 && code <= 47) {
      attributes_.background = kAnsiToPc[code - 40];
    } else {
      switch (code) {
        case 0:
          attributes_ = Attributes{};
          break;
        case 1:
        case 22:
          attributes_.bright = code == 1;
          break;
        case 5:
        case 25:
          attributes_.blink = code == 5;
          break;
        case 7:
        case 27:
          attributes_.reverse = code == 7;
          break;
        case 8:
          attributes_.concealed = true;
          break;
        case 39:
          attributes_.foreground = 7;
          break;
        case 49:
          attributes_.background = 0;
          break;
        default:
          // Known codes before and after an unknown one still take effect; the false result only
          // gets the sequence noted.
          all_known = false;
      }
    }
  }
  return all_known;
}

bool Screen::set_mode(std::string_view parameters, bool on) {
  if (parameter(parameters.substr(1), 0, -1) != 7) {
    return false;
  }
  wrap_ = on;
  return true;
}

void Screen::note(std::string_view sequence, std::size_t at, std::size_t kind) {
  // A kind is marked even when no callback is set, so the callback has to be in place before
  // drawing starts.
  if (kind < noted_.size() && !noted_[kind]) {
    noted_[kind] = true;
    if (not_drawn_) {
      not_drawn_(sequence, at);
    }
  }
}

}  // namespace menu::view
