// The text-file rules: CR ends a line, one LF after it is skipped, a bare LF is a character,
// Ctrl-Z ends the file, long lines keep their first characters; written lines end in CR LF.
#include "formats/text_file.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "gtest/gtest.h"
#include "tests/temp_files.h"

namespace menu {
namespace {

using menu_test::read_file;
using menu_test::TempDir;
using menu_test::write_file;

std::vector<std::string> read_lines(std::string_view bytes, std::size_t capacity) {
  TempDir dir;
  write_file(dir / "t", bytes);
  TextReader reader(std::fopen((dir / "t").string().c_str(), "rb"), "t");
  std::vector<std::string> lines;
  std::string line(capacity, '\0');
  while (!reader.at_end()) {
    lines.emplace_back(line.data(), reader.read_line(line.data(), capacity));
  }
  reader.close();
  return lines;
}

struct LinesCase {
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(TextReader, SplitsLinesByTheTextFileRules) {
  const std::string t200(200, 't');
  const LinesCase cases[] = {
      {"", {}},
      {"\r\n", {""}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\r\ntwo", {"one", "two"}},
      {"A\nB\r\n", {"A\nB"}},      // a bare LF is an ordinary character
      {"x\r\ry", {"x", "", "y"}},  // CR ends a line
      {"x\r\r\ny", {"x", "y"}},    // CRs and an LF after them: one line end
      {"x\r\r\r\ny\r\r", {"x", "y", ""}},
      {"\r\r\r", {"", "", ""}},
      {"x\r\r\x1A\n", {"x", ""}},
      {"x\r\n\ny", {"x", "\ny"}},  // one LF only
      {"ab\rcd", {"ab", "cd"}},
      // No CR before the end or a Ctrl-Z, and an LF: an LF ends a line too.
      {"a\nb\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"a\nb\x1A\r\n", {"a", "b"}},
      {"a\x1A\nb\n", {"a"}},
      {"a\r\nb\x1A\r\nc\r\n", {"a", "b"}},  // nothing after a Ctrl-Z is read
      {"\x1A", {}},
      {"a\r\n\x1A", {"a"}},
      {t200 + "\r\nnext\r\n", {std::string(135, 't'), "next"}},
      {t200 + "\x1Anext", {std::string(135, 't')}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "bytes '" << c.bytes << "'");
    EXPECT_EQ(read_lines(c.bytes, 135), c.lines);
  }
}

TEST(TextReader, LinesLongerThanTheBufferAreCutAndSkippedWhole) {
  const std::string bytes = std::string(200000, 'x') + "\r\ny\r\n" + std::string(70000, 'z');
  const std::vector<std::string> lines = read_lines(bytes, 4096);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(4096, 'x'));
  EXPECT_EQ(lines[1], "y");
  EXPECT_EQ(lines[2], std::string(4096, 'z'));
}

TEST(TextReader, ACtrlZPastTheFirstBufferLoadEndsTheFile) {
  std::string short_lines;  // 100,000 bytes of 10-byte lines, then a Ctrl-Z inside a line
  std::vector<std::string> expected;
  for (int k = 0; k < 10000; ++k) {
    short_lines += "12345678\r\n";
    expected.emplace_back("12345678");
  }
  short_lines +=
      "ab\x1A"
      "cd\r\nef\r\n";
  expected.emplace_back("ab");
  EXPECT_EQ(read_lines(short_lines, 135), expected);
  // One line across two buffer loads, and a Ctrl-Z in a line after it.
  const std::string long_line = std::string(70000, 'x') + "\r\nyz\x1A\r\nq";
  EXPECT_EQ(read_lines(long_line, 135), (std::vector<std::string>{std::string(135, 'x'), "yz"}));
}

// `a`, then `n` times `c`, then `b`. Composed by appending: GCC 12 warns falsely (-Wrestrict)
// of `"text" + std::string(...)`.
std::string around(std::string_view a, std::size_t n, char c, std::string_view b) {
  std::string bytes(a);
  bytes.append(n, c);
  bytes += b;
  return bytes;
}

// The place (line and column) at which each line read starts, and, read byte by byte as the
// joiner skips to a function number, the place of the first byte above a blank.
struct PlaceCase {
  std::string bytes;
  std::size_t capacity;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> line_starts;
  std::pair<std::uint64_t, std::uint64_t> first_token;
};

TEST(TextReader, CountsLinesAndColumnsByTheReadingRules) {
  const PlaceCase cases[] = {
      {"one\r\ntwo\r\n", 135, {{1, 1}, {2, 1}}, {1, 1}},
      {"one\r\ntwo", 135, {{1, 1}, {2, 1}}, {1, 1}},
      // A CR alone ends a line, and so does each CR of a run without an LF; a run of CRs and
      // an LF after it is one line end.
      {"a\rb\r\rc", 135, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {1, 1}},
      {"\r\r\n 5", 135, {{1, 1}, {2, 1}}, {2, 2}},
      {"a\r\r\r\nb\r\r\r\n\r\n c", 135, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {1, 1}},
      {"\r\r\r\n\r\n c", 135, {{1, 1}, {2, 1}, {3, 1}}, {3, 2}},
      {"\r\r\r 5", 135, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {4, 2}},
      {around("x", 70000, '\r', "\n y"), 135, {{1, 1}, {2, 1}}, {1, 1}},
      // A bare LF ends no line in a file with a CR in its first 65,536 bytes ...
      {"A\nB\r\nC", 135, {{1, 1}, {2, 1}}, {1, 1}},
      {"\r\n\n 5", 135, {{1, 1}, {2, 1}}, {2, 3}},
      // ... and ends one in a file without: an LF-ended file.
      {"\n\n5", 135, {{1, 1}, {2, 1}, {3, 1}}, {3, 1}},
      {"one\ntwo\n\n  5", 135, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {1, 1}},
      {"\n\r\n\n  5", 135, {{1, 1}, {2, 1}}, {2, 4}},
      {"\n\n\n  5", 135, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {4, 3}},
      {around("\r\n", 70000, '\n', "b"), 135, {{1, 1}, {2, 1}}, {2, 70001}},
      // Empty lines before a function number, as the joiner skips them.
      {"\r\n\r\n\r\n  5x\r\n", 135, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {4, 3}},
      // Lines longer than the capacity are skipped whole.
      {std::string(300, 'x') + "\r\nnext\r\n", 255, {{1, 1}, {2, 1}}, {1, 1}},
      {std::string(136, 'x') + "\r\n" + std::string(135, 'y') + "\r\nz",
       135,
       {{1, 1}, {2, 1}, {3, 1}},
       {1, 1}},
      {std::string(70000, 'x') + "\r\n\r\nz", 4096, {{1, 1}, {2, 1}, {3, 1}}, {1, 1}},
      // Nothing after a Ctrl-Z counts.
      {"a\r\n\x1A\r\nb", 135, {{1, 1}}, {1, 1}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "bytes '" << c.bytes.substr(0, 40) << "', " << c.bytes.size() << " bytes");
    TempDir dir;
    write_file(dir / "t", c.bytes);
    {
      TextReader reader(std::fopen((dir / "t").string().c_str(), "rb"), "t");
      std::vector<std::pair<std::uint64_t, std::uint64_t>> starts;
      std::string line(c.capacity, '\0');
      while (!reader.at_end()) {
        const Place place = reader.place_at(reader.position());
        EXPECT_EQ(place.path, "t");
        starts.emplace_back(place.line, place.column);
        reader.read_line(line.data(), c.capacity);
      }
      EXPECT_EQ(starts, c.line_starts);
      reader.close();
    }
    TextReader reader(std::fopen((dir / "t").string().c_str(), "rb"), "t");
    while (reader.peek() >= 0 && reader.peek() <= ' ') {
      reader.get();
    }
    const Place place = reader.place_at(reader.position());
    EXPECT_EQ(std::make_pair(place.line, place.column), c.first_token);
    reader.close();
  }
}

// Each line's offset, as a fatal error would report a position there: CRs that no LF follows
// are lines of their own, one byte each, even when the run is longer than a buffer load.
TEST(TextReader, EveryLineStartsAtItsOffset) {
  const std::pair<std::string, std::vector<std::uint64_t>> cases[] = {
      {"x\r\r\ry\r\n", {0, 2, 3, 4}},
      {"x\r\r\r\ny\r\n", {0, 5}},
      {around("x", 70000, '\r', "y"), {0, 2, 69999, 70000, 70001}},
      {around("x", 70000, '\r', "\ny"), {0, 70002}},
  };
  for (const auto& [bytes, starts] : cases) {
    SCOPED_TRACE(testing::Message() << bytes.size() << " bytes");
    TempDir dir;
    write_file(dir / "t", bytes);
    TextReader reader(std::fopen((dir / "t").string().c_str(), "rb"), "t");
    std::vector<std::uint64_t> offsets;
    char line[8];
    while (!reader.at_end()) {
      offsets.push_back(reader.offset());
      reader.read_line(line, sizeof line);
    }
    reader.close();
    // The long runs: the first two lines and the last three.
    if (offsets.size() > 5) {
      offsets.erase(offsets.begin() + 2, offsets.end() - 3);
    }
    EXPECT_EQ(offsets, starts);
  }
}

TEST(TextReader, EndOfLineAndEndOfFileTests) {
  TempDir dir;
  write_file(dir / "t", "7\r\n\x1Ajunk");
  TextReader reader(std::fopen((dir / "t").string().c_str(), "rb"), "t");
  EXPECT_FALSE(reader.at_end());
  EXPECT_FALSE(reader.at_eol());
  EXPECT_EQ(reader.get(), '7');
  EXPECT_TRUE(reader.at_eol());
  EXPECT_FALSE(reader.at_end());
  EXPECT_EQ(reader.offset(), 1u);
  char line[8];
  EXPECT_EQ(reader.read_line(line, sizeof line), 0u);
  EXPECT_TRUE(reader.at_end());  // the Ctrl-Z
  EXPECT_TRUE(reader.at_eol());
  EXPECT_EQ(reader.get(), -1);
  reader.close();
}

// The reader and the writer take the path, then the mode: a call in the other order does not
// compile.
static_assert(std::is_constructible_v<TextWriter, std::FILE*, const char*, TextMode>);
static_assert(!std::is_constructible_v<TextWriter, std::FILE*, TextMode, const char*>);
static_assert(!std::is_constructible_v<TextReader, std::FILE*, TextMode, const char*>);

TEST(TextWriter, EndsEveryLineWithCrLfAndNothingAfterTheLast) {
  TempDir dir;
  TextWriter writer(std::fopen((dir / "t").string().c_str(), "wb"));
  writer.write_line("a\nb");
  writer.write_line("");
  writer.begin_line();
  writer.write_number(-2147483648LL);
  writer.put(' ');
  writer.write_number(255);
  writer.end_line();
  writer.close();
  EXPECT_EQ(read_file(dir / "t"), "a\nb\r\n\r\n-2147483648 255\r\n");
}

// Lines made in place, and records' texts copied whole, come out the same where a line
// crosses the end of the write buffer and goes out through the general write.
TEST(TextWriter, LinesMadeInPlaceAreWholeAcrossBufferEnds) {
  TempDir dir;
  TextWriter writer(std::fopen((dir / "t").string().c_str(), "wb"));
  std::string expected;
  for (std::size_t k = 0; expected.size() < 3 * kBufferSize; ++k) {
    const std::string line(k % 136, static_cast<char>('a' + k % 26));
    if (k % 2 == 0) {
      writer.write_line(BoundedString<135>(line));
    } else {
      writer.compose_line<140>([&line](char* out) {
        std::memcpy(out, line.data(), line.size());
        return out + line.size();
      });
    }
    expected += line + "\r\n";
  }
  writer.close();
  EXPECT_EQ(read_file(dir / "t"), expected);
}

// Decoding stops at a Ctrl-Z: the stored bytes end with it, whatever follows.
TEST(TextSource, DecodingStopsAtACtrlZ) {
  TempDir dir;
  write_file(dir / "t",
             "a\r\n\x1A\xC3\xA9"
             "b");
  TextSource source(std::fopen((dir / "t").string().c_str(), "rb"), TextMode::kUtf8, "t");
  const auto stored = source.available();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data()), stored.size()), "a\r\n\x1A");
  source.skip(stored.size());
  EXPECT_EQ(source.peek(), -1);
  source.close();
}

// The lone CRs of a run in UTF-16 each take two bytes of the file.
TEST(TextReader, LoneCrsInUtf16StandAtTheirOffsets) {
  TempDir dir;
  write_file(dir / "t", std::string("\xFF\xFE"
                                    "a\0\r\0\r\0\r\0b\0",
                                    12));
  TextReader reader(std::fopen((dir / "t").string().c_str(), "rb"), "t");
  char line[8];
  std::vector<std::uint64_t> offsets;
  while (!reader.at_end()) {
    reader.read_line(line, sizeof line);
    offsets.push_back(reader.offset());
  }
  EXPECT_EQ(offsets, (std::vector<std::uint64_t>{6, 8, 10, 12}));
  reader.close();
}

// A split's text whose first byte above 127 comes after 64 KiB of ASCII, already written out:
// the rest is written in UTF-8 without a mark, and reads back as the bytes written; but after a
// Ctrl-Z, which ends the file for the reader, as it stands. Lines made whole and in pieces.
TEST(TextWriter, UndecidedPast64KiBWritesTheRestInUtf8WithoutAMark) {
  for (const bool whole : {true, false}) {
    for (const bool ctrl_z : {false, true}) {
      SCOPED_TRACE(std::string(whole ? "whole" : "pieces") + (ctrl_z ? ", Ctrl-Z" : ""));
      TempDir dir;
      TextWriter writer(std::fopen((dir / "t").string().c_str(), "wb"), "t", TextMode::kDecide);
      const auto line = [&writer, whole](const std::string& text) {
        if (whole) {
          writer.write_line(BoundedString<135>(text));
        } else {
          writer.write_line(text);
        }
      };
      std::string written;
      while (written.size() < 70000) {
        line(std::string(98, 'x'));
        written += std::string(98, 'x') + "\r\n";
      }
      if (ctrl_z) {
        line("Ctrl-Z \x1A there");  // eight bytes and more: looked at a word at a time
        written += "Ctrl-Z \x1A there\r\n";
      }
      line("\xC3\xA9");
      writer.close();
      EXPECT_EQ(read_file(dir / "t"),
                written + (ctrl_z ? "\xC3\xA9\r\n" : "\xE2\x94\x9C\xE2\x8C\x90\r\n"));
      if (ctrl_z) {
        continue;
      }
      TextReader reader(std::fopen((dir / "t").string().c_str(), "rb"), "t");
      std::string last(8, '\0');
      std::size_t kept = 0;
      while (!reader.at_end()) {
        kept = reader.read_line(last.data(), last.size());
      }
      EXPECT_EQ(last.substr(0, kept), "\xC3\xA9");
      reader.close();
    }
  }
}

// A line made in place whose caller names the characters at its end that may be above 127 or a
// Ctrl-Z (the splitter's MIS): they are looked at, short and long, as in a line looked at whole.
TEST(TextWriter, LineMadeInPlaceIsLookedAtInTheEndItNames) {
  for (const std::string& odd : {std::string("\x1A"), std::string("\xC3\xA9")}) {
    for (const std::size_t before : {std::size_t{2}, std::size_t{30}}) {
      SCOPED_TRACE(std::to_string(before) + (odd == "\x1A" ? ", Ctrl-Z" : ", UTF-8"));
      TempDir dir;
      TextWriter writer(std::fopen((dir / "t").string().c_str(), "wb"), "t", TextMode::kDecide);
      std::string written;
      while (written.size() < 70000) {
        writer.write_line(BoundedString<135>(std::string(98, 'x')));  // made in place
        written += std::string(98, 'x') + "\r\n";
      }
      const std::string open = odd + std::string(before, 'm');
      const std::string line = "12 /SEC=5 /MIS=" + open;
      writer.compose_line<64>(
          [&line](char* out) {
            std::memcpy(out, line.data(), line.size());
            return out + line.size();
          },
          open.size());
      writer.write_line("\xC3\xA9");
      writer.close();
      const std::string rest = odd == "\x1A" ? line + "\r\n\xC3\xA9\r\n"
                                             : "12 /SEC=5 /MIS=\xE2\x94\x9C\xE2\x8C\x90" +
                                                   std::string(before, 'm') +
                                                   "\r\n\xE2\x94\x9C\xE2\x8C\x90\r\n";
      EXPECT_EQ(read_file(dir / "t"), written + rest);
    }
  }
}

}  // namespace
}  // namespace menu
