// The screen a menu's texts are drawn on: 80 columns by 25 rows (or 43, 50), starting clear,
// light grey on black, the cursor at the top left. Its texts' bytes and escape sequences act
// as the PC's ANSI console driver has them act: moves stop at the edges, a character written
// past column 80 wraps to the next line (unless wrap is off), writing below the last row
// scrolls the screen up and what leaves at the top is lost.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace menu::view {

inline constexpr int kColumns = 80;
inline constexpr int kDefaultRows = 25;
inline constexpr int kMostRows = 50;

// One character cell: a code page 437 byte and its colours, the PC's 16 (foreground 0..15,
// background 0..7).
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool blink = false;
  bool operator==(const Cell&) const = default;
};

// The PC's colours: black, blue, green, cyan, red, magenta, brown, light grey, and the same
// bright, as RGB.
inline constexpr std::uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// ANSI colour n (30 + n, 40 + n) is the PC's colour kAnsiToPc[n], and the other way round.
inline constexpr std::uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class Screen {
 public:
  explicit Screen(int rows = kDefaultRows);

  // Draws the text of entry `entry` (numbered from 1) from the cursor on. A sequence cut by
  // the text's end ends there.
  void draw(std::string_view text, std::uint32_t entry);
  // The CR LF that follows every entry's text but the last.
  void end_line();

  int rows() const { return rows_; }
  const Cell& at(int row, int column) const { return cells_[index(row, column)]; }

  // A sequence that is not drawn, the first of its kind: its bytes (from its ESC on) and
  // where its ESC stands in the text.
  using NotDrawn = std::function<void(std::string_view sequence, std::size_t at)>;
  void on_not_drawn(NotDrawn not_drawn) { not_drawn_ = std::move(not_drawn); }

  // The entries that scrolled off the top and left no cell on the screen: first and last, 0
  // when none did.
  struct Lost {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
  };
  Lost scrolled_off() const;

 private:
  struct Attributes {
    std::uint8_t foreground = 7;  // 0..7
    std::uint8_t background = 0;  // 0..7
    bool bright = false;
    bool blink = false;
    bool reverse = false;
    bool concealed = false;
  };

  static std::size_t index(int row, int column) {
    return static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column);
  }
  Cell styled(std::uint8_t character) const;
  void put(std::uint8_t character);
  void control(std::uint8_t byte);
  void line_feed();
  void scroll_up();
  void clear(int from, int to);  // cells [from, to) in reading order
  int column() const { return column_ < kColumns ? column_ : kColumns - 1; }

  // The sequence from its ESC at `text[at]`: its length, or 0 when the text ends first.
  std::size_t sequence(std::string_view text, std::size_t at);
  // Carries out ESC [ `parameters` `final`; false when it is not one that is drawn.
  bool carry_out(std::string_view parameters, char final);
  bool select_graphics(std::string_view parameters);
  bool set_mode(std::string_view parameters, bool on);
  void note(std::string_view sequence, std::size_t at, std::size_t kind);

  int rows_;
  int row_ = 0;
  int column_ = 0;  // kColumns after a character in the last column: the next one wraps
  int saved_row_ = 0;
  int saved_column_ = 0;
  bool wrap_ = true;
  Attributes attributes_;
  std::uint32_t entry_ = 0;
  std::array<Cell, kMostRows * kColumns> cells_{};
  std::array<std::uint32_t, kMostRows * kColumns> owners_{};  // the entry that drew each cell
  Lost lost_;
  NotDrawn not_drawn_;
  std::array<bool, 8 * 128> noted_{};
};

}  // namespace menu::view
