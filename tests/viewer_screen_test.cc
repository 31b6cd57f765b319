// The viewer's screen: a table of display texts and the cells they make, one row per rule of
// the bytes, the escape sequences and their edges, and the colours.
#include <ostream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "viewer/screen.h"

namespace {

using menu::view::Cell;
using menu::view::Screen;

// Cells from (row, column) on that hold `chars`, with their colours.
struct Cells {
  // Counted from 0, as Screen::at takes them, while the sequences count from 1: what ESC[10;20H
  // places is expected at row 9, column 19.
  int row;
  int column;
  std::string chars;
  // These defaults are the colours of an untouched cell, so a case that names no colours still
  // checks that none were changed.
  int foreground = 7;
  int background = 0;
  bool blink = false;
};

// Filled by position from brace lists, so a case that sets `rows` must also give `notes`, if only
// as {}. New fields belong at the end, with a default.
struct ScreenCase {
  const char* rule;
  std::vector<std::string> texts;  // the entries, each but the last followed by CR LF
  std::vector<Cells> expected;
  // Compared whole and in order, so the empty default asserts that nothing was reported.
  std::vector<std::string> notes = {};  // the sequences said to be not drawn
  int rows = 25;
};

// Must stand above kCases, which calls csi() while it is being initialised: objects of one source
// file are initialised in the order of their definitions.
const std::string kEsc = "\x1b";
// `rest` carries the parameters, the final byte and any plain text behind them: csi("5CX") is
// ESC[5C followed by an X to be drawn.
std::string csi(const std::string& rest) { return kEsc + "[" + rest; }

// Blanks in the expected characters are checks too: "AB  " also proves that nothing was drawn
// behind the B. Some results need working out. With wrap off, 81 a's and a b leave "ab" at columns
// 78 and 79, because each character past the edge overwrites the last column. ESC[1;31;44;7m gives
// 9 on 4: red 4 and blue 1 change places, and the 8 of bright stays with the foreground, 1 + 8.
// Byte strings that contain a zero are built with their length, since a plain literal would end
// there.
const std::vector<ScreenCase> kCases = {
    // Bytes.
    {"text from the top left", {"AB"}, {{0, 0, "AB  "}}},
    {"entries end in CR LF", {"AB", "C"}, {{0, 0, "AB"}, {1, 0, "C "}}},
    {"CR to column 1", {"ABC\rX"}, {{0, 0, "XBC"}}},
    {"LF down one, same column", {"AB\nC"}, {{0, 0, "AB "}, {1, 2, "C"}, {1, 0, "  "}}},
    {"BS left one", {"AB\bX"}, {{0, 0, "AX"}}},
    {"BS stops at column 1", {"\b\bX"}, {{0, 0, "X"}}},
    {"TAB to the next multiple of 8", {"A\tB\tC"}, {{0, 0, "A       B       C"}}},
    {"TAB stops at column 80", {std::string(75, 'a') + "\tB"}, {{0, 75, "    B"}}},
    {"BEL draws nothing", {"A\aB"}, {{0, 0, "AB"}}},
    {"control bytes are drawn",
     {std::string("\x01\x1f\x7f\x00\x0b\x0c", 6)},
     {{0, 0, std::string("\x01\x1f\x7f\x00\x0b\x0c", 6)}}},
    {"high bytes are drawn", {"\xC9\xCD\xBB\xFF"}, {{0, 0, "\xC9\xCD\xBB\xFF"}}},
    {"ESC without [ is drawn", {kEsc + "X"}, {{0, 0, kEsc + "X"}}},
    // Moves and their edges.
    {"ESC[nC right", {csi("5CX")}, {{0, 0, "     X"}}},
    {"ESC[C right one", {csi("CX")}, {{0, 0, " X"}}},
    {"ESC[nC stops at column 80", {csi("100CX")}, {{0, 79, "X"}, {1, 0, " "}}},
    {"ESC[nD left", {"ABCD" + csi("2DX")}, {{0, 0, "ABXD"}}},
    {"ESC[nD stops at column 1", {"AB" + csi("9DX")}, {{0, 0, "XB"}}},
    {"ESC[nA stops at row 1", {"A" + csi("5AX")}, {{0, 0, "AX"}}},
    {"ESC[nA up", {"\n\n\nA" + csi("2AX")}, {{1, 1, "X"}, {3, 0, "A"}}},
    {"ESC[nB down", {"A" + csi("3BX")}, {{0, 0, "A "}, {3, 1, "X"}}},
    {"ESC[nB stops at the last row", {csi("99BX")}, {{24, 0, "X"}, {0, 0, " "}}},
    {"ESC[r;cH", {csi("10;20HX")}, {{9, 19, "X"}}},
    {"ESC[r;cf", {csi("2;3fX")}, {{1, 2, "X"}}},
    {"ESC[H home", {"ABC" + csi("HX")}, {{0, 0, "XBC"}}},
    {"ESC[;cH takes row 1", {"\n" + csi(";5HX")}, {{0, 4, "X"}}},
    {"a position past the screen stops at its edge", {csi("99;99HX")}, {{24, 79, "X"}}},
    {"position 0 is 1", {"AB" + csi("0;0HX")}, {{0, 0, "XB"}}},
    {"ESC[s and ESC[u", {"AB" + csi("s") + csi("5;5HX") + csi("uY")}, {{0, 0, "ABY"}, {4, 4, "X"}}},
    {"ESC[u without ESC[s goes home", {"AB" + csi("uY")}, {{0, 0, "YB"}}},
    {"ESC[2J after text clears and goes home",
     {"ABC", "DEF" + csi("2JX")},
     {{0, 0, "X  "}, {1, 0, "   "}}},
    {"ESC[2J clears in the background colour",
     {csi("44m") + csi("2J") + csi("0mX")},
     {{0, 0, "X", 7, 0}, {0, 1, " ", 7, 1}, {24, 79, " ", 7, 1}}},
    {"ESC[K clears to the end of the line",
     {"ABCDE" + csi("3D") + csi("K") + "\nX"},
     {{0, 0, "AB   "}, {1, 2, "X"}}},
    // Wrap and scrolling.
    {"column 80 does not wrap yet", {std::string(80, 'a')}, {{0, 79, "a"}, {1, 0, " "}}},
    {"column 81 wraps", {std::string(80, 'a') + "b"}, {{0, 79, "a"}, {1, 0, "b"}}},
    {"80 columns then CR LF leave no empty line",
     {std::string(80, 'a'), "b"},
     {{0, 79, "a"}, {1, 0, "b"}}},
    {"ESC[=7l turns wrap off",
     {csi("=7l") + std::string(81, 'a') + "b"},
     {{0, 78, "ab"}, {1, 0, " "}}},
    {"ESC[?7l turns wrap off", {csi("?7l") + std::string(80, 'a') + "b"}, {{0, 79, "b"}}},
    {"ESC[=7h turns it on again",
     {csi("=7l") + csi("=7h") + std::string(80, 'a') + "b"},
     {{1, 0, "b"}}},
    {"wrap on the last row scrolls", {csi("25;80Hab")}, {{23, 79, "a"}, {24, 0, "b"}}},
    {"LF on the last row scrolls",
     {"top" + csi("25;1Hlast\nX")},
     {{0, 0, "   "}, {23, 0, "last"}, {24, 4, "X"}}},
    {"writing past row 25 scrolls the screen up",
     {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14",
      "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27"},
     {{0, 0, "3 "}, {23, 0, "26"}, {24, 0, "27"}}},
    {"43 rows", {csi("99;1HX")}, {{42, 0, "X"}}, {}, 43},
    {"50 rows", {csi("99;1HX")}, {{49, 0, "X"}}, {}, 50},
    // Sequences not drawn.
    {"an unknown sequence is not drawn", {"A" + csi("?25lB")}, {{0, 0, "AB "}}, {csi("?25l")}},
    {"each kind is said once",
     {csi("?25l") + csi("?25l") + csi("6n") + csi("1J") + "X"},
     {{0, 0, "X "}},
     {csi("?25l"), csi("6n"), csi("1J")}},
    {"other modes are not drawn", {csi("=3hX")}, {{0, 0, "X "}}, {csi("=3h")}},
    {"a cut sequence ends at its text's end",
     {"A" + csi("1;3"), "B"},
     {{0, 0, "A "}, {1, 0, "B ", 7, 0}}},
    {"a cut ESC ends at its text's end", {"A" + kEsc, "B"}, {{0, 0, "A "}, {1, 0, "B "}}},
    {"a control byte breaks a sequence and acts", {"AB" + csi("1\rX")}, {{0, 0, "XB"}}, {csi("1")}},
    // Colours: every SGR code, and their combinations.
    {"ESC[30m..ESC[37m: the PC's colours",
     {csi("30ma") + csi("31mb") + csi("32mc") + csi("33md") + csi("34me") + csi("35mf") +
      csi("36mg") + csi("37mh")},
     {{0, 0, "a", 0},
      {0, 1, "b", 4},
      {0, 2, "c", 2},
      {0, 3, "d", 6},
      {0, 4, "e", 1},
      {0, 5, "f", 5},
      {0, 6, "g", 3},
      {0, 7, "h", 7}}},
    {"ESC[40m..ESC[47m",
     {csi("40ma") + csi("41mb") + csi("42mc") + csi("43md") + csi("44me") + csi("45mf") +
      csi("46mg") + csi("47mh")},
     {{0, 0, "a", 7, 0},
      {0, 1, "b", 7, 4},
      {0, 2, "c", 7, 2},
      {0, 3, "d", 7, 6},
      {0, 4, "e", 7, 1},
      {0, 5, "f", 7, 5},
      {0, 6, "g", 7, 3},
      {0, 7, "h", 7, 7}}},
    {"1 brightens the foreground",
     {csi("1;31mX") + csi("30mY")},
     {{0, 0, "X", 12}, {0, 1, "Y", 8}}},
    {"1 before or after the colour", {csi("33;1mX")}, {{0, 0, "X", 14}}},
    {"22 ends bright", {csi("1;31mX") + csi("22mY")}, {{0, 0, "X", 12}, {0, 1, "Y", 4}}},
    {"5 blinks, 25 ends it",
     {csi("5mX") + csi("25mY")},
     {{0, 0, "X", 7, 0, true}, {0, 1, "Y", 7, 0, false}}},
    {"7 reverses", {csi("31;44;7mX")}, {{0, 0, "X", 1, 4}}},
    {"7 keeps bright on the foreground", {csi("1;31;44;7mX")}, {{0, 0, "X", 9, 4}}},
    {"27 ends reverse", {csi("31;44;7m") + csi("27mX")}, {{0, 0, "X", 4, 1}}},
    {"8 conceals", {csi("31;44;8mX")}, {{0, 0, "X", 1, 1}}},
    {"39 and 49: the default colours",
     {csi("31;44m") + csi("39mX") + csi("49mY")},
     {{0, 0, "X", 7, 1}, {0, 1, "Y", 7, 0}}},
    {"0 resets everything", {csi("1;5;7;8;31;44m") + csi("0mX")}, {{0, 0, "X", 7, 0, false}}},
    {"ESC[m resets", {csi("1;31m") + csi("mX")}, {{0, 0, "X", 7, 0}}},
    {"an empty code resets", {csi("1;31m") + csi(";32mX")}, {{0, 0, "X", 2, 0}}},
    {"all in one", {csi("0;1;5;33;44mX")}, {{0, 0, "X", 14, 1, true}}},
    {"an unknown code is not drawn, the known ones are",
     {csi("4;31mX")},
     {{0, 0, "X", 4}},
     {csi("4;31m")}},
    {"colours carry to the next entry", {csi("33m"), "X"}, {{1, 0, "X", 6}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScreenCase; a failure then names the rule instead of dumping the struct.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.rule; }

class ScreenTable : public ::testing::TestWithParam<ScreenCase> {};

// Each case draws its entries on a fresh screen and only then looks at the cells, so what is
// checked is the final picture, not the steps to it.
TEST_P(ScreenTable, Cells) {
  const ScreenCase& c = GetParam();
  Screen screen(c.rows);
  std::vector<std::string> notes;
  // Set before the first draw so that sequences in the first entry are caught as well. Each view
  // is copied into a string, so the comparison at the end does not depend on how long the viewed
  // text lives.
  screen.on_not_drawn(
      [&notes](std::string_view sequence, std::size_t) { notes.emplace_back(sequence); });
  for (std::size_t i = 0; i < c.texts.size(); ++i) {
    // The break goes before an entry, not after it. In the case of 27 entries on 25 rows this
    // makes 26 breaks and leaves "27" on row 24; one more break would move it up to row 23.
    if (i > 0) {
      screen.end_line();
    }
    screen.draw(c.texts[i], static_cast<std::uint32_t>(i + 1));
  }
  EXPECT_EQ(screen.rows(), c.rows);
  for (const Cells& cells : c.expected) {
    // The characters run along a single row without wrapping, so a case that checks two rows needs
    // two Cells.
    for (std::size_t k = 0; k < cells.chars.size(); ++k) {
      const int column = cells.column + static_cast<int>(k);
      const Cell& cell = screen.at(cells.row, column);
      // The cast matters where char is signed: "\xC9" would otherwise compare as -55 and not as
      // 201. The messages count rows and columns from 1, like the sequences in the table.
      EXPECT_EQ(cell.character, static_cast<std::uint8_t>(cells.chars[k]))
          << "row " << cells.row + 1 << " column " << column + 1;
      EXPECT_EQ(cell.foreground, cells.foreground)
          << "row " << cells.row + 1 << " column " << column + 1;
      EXPECT_EQ(cell.background, cells.background)
          << "row " << cells.row + 1 << " column " << column + 1;
      EXPECT_EQ(cell.blink, cells.blink) << "row " << cells.row + 1 << " column " << column + 1;
    }
  }
  EXPECT_EQ(notes, c.notes);
}

// GoogleTest wants unique names of letters, digits and underscores. The index keeps them unique:
// "ESC[=7l turns wrap off" and "ESC[?7l turns wrap off" both become "ESC__7l_turns_wrap_off".
std::string case_name(const ::testing::TestParamInfo<ScreenCase>& info) {
  std::string name;
  for (const char* p = info.param.rule; *p != '\0'; ++p) {
    const char ch = *p;
    name +=
        (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ? ch : '_';
  }
  return std::to_string(info.index) + "_" + name;
}

// The first case runs as Rules/ScreenTable.Cells/0_text_from_the_top_left, which is the form a
// test filter takes.
INSTANTIATE_TEST_SUITE_P(Rules, ScreenTable, ::testing::ValuesIn(kCases), case_name);

// The entries that leave no cell on the screen are said to scroll off, and only they.
TEST(ScreenScrolling, LostEntries) {
  // Forty entries of one row each on 25 rows: 16 to 40 stay on the screen, 1 to 15 are lost.
  Screen screen;
  for (std::uint32_t entry = 1; entry <= 40; ++entry) {
    if (entry > 1) {
      screen.end_line();
    }
    screen.draw("entry " + std::to_string(entry), entry);
  }
  EXPECT_EQ(screen.scrolled_off().first, 1u);
  EXPECT_EQ(screen.scrolled_off().last, 15u);

  // The 24 breaks bring the cursor to the last row without scrolling. Entries are numbered from 1,
  // so a first of 0 can stand for none lost.
  Screen exactly;  // 25 entries fill the screen: none lost
  for (std::uint32_t entry = 1; entry <= 25; ++entry) {
    if (entry > 1) {
      exactly.end_line();
    }
    exactly.draw("x", entry);
  }
  EXPECT_EQ(exactly.scrolled_off().first, 0u);

  // The 100 characters take two rows, 80 and 20, and the other 24 entries one each. That is 26
  // rows, so one scrolls away and the entry's second row becomes row 0.
  Screen wrapped;  // an entry of two rows whose first row scrolled off is still shown
  wrapped.draw(std::string(100, 'a'), 1);
  for (std::uint32_t entry = 2; entry <= 25; ++entry) {
    wrapped.end_line();
    wrapped.draw("x", entry);
  }
  EXPECT_EQ(wrapped.scrolled_off().first, 0u);
  EXPECT_EQ(wrapped.at(0, 0).character, 'a');

  // The first 24 breaks fill the screen and the next five scroll, losing entries 1 to 5 before
  // entry 30 is drawn. Its ESC[2J then wipes 6 to 29, which must not raise the last lost entry
  // above 5.
  Screen cleared;  // what ESC[2J cleared did not scroll off
  for (std::uint32_t entry = 1; entry <= 30; ++entry) {
    if (entry > 1) {
      cleared.end_line();
    }
    cleared.draw(entry == 30 ? "\x1b[2Jlast" : "x", entry);
  }
  EXPECT_EQ(cleared.scrolled_off().first, 1u);
  EXPECT_EQ(cleared.scrolled_off().last, 5u);
}

}  // namespace
