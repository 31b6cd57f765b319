// Fuzz target: the text line reader on arbitrary bytes.
//
// Input: byte 0 sets the line capacity (1..256), byte 1 a lead-in: when it is 1..32, the rest
// is placed so that the reader's 64 KiB buffer ends after that many of its bytes (a CR at the
// end of one buffer and its LF at the start of the next, say), after one long line of filler;
// when it is 33..64, the same after an LF and filler, so that the rest's first bytes are the
// last of the 65,536 that decide whether the file is LF-ended; otherwise the rest is the whole
// file. (The lead-in is kept to a few values of the byte as
// every run with it reads 64 KiB.)
//
// A file that begins with a byte order mark the reader takes for UTF-8 or UTF-16 is left to
// unicode_text_fuzz.
//
// Properties, reading lines as the programs do (while not at the end, read a line):
// - no line keeps more than its capacity (the line buffer is exactly that size, so a write
//   past it is caught by the address sanitizer);
// - each line is what a direct reading of the rules gives: the file is LF-ended when its first
//   65,536 bytes before a Ctrl-Z hold an LF and no CR; a line is the bytes up to the first CR
//   (or LF, in an LF-ended file), Ctrl-Z or the end of the file, at most `capacity` of them
//   kept; the reader then stands after that LF, or after the CR, the CRs right after it and an
//   LF after those, or (when no LF follows the CRs) right after the CR, or on the Ctrl-Z, or at
//   the end;
// - so every byte is in a line, a skipped line end or the skipped rest of a long line, or
//   lies after the first Ctrl-Z, which is where the reader ends; every line moves it on;
// - the end-of-line test is true exactly at a CR (or an LF in an LF-ended file), a Ctrl-Z or
//   the end of the file;
// - in a file that is not LF-ended, the bare LF warning is printed once the reader has passed
//   an LF that does not follow a CR, and not before: after each line, it has been printed
//   exactly when such an LF lies before the reader's position. An LF-ended file has none.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_io.h"
#include "system/byte_io.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  menu_fuzz::start_harness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const std::size_t capacity = std::size_t{data[0]} + 1;
  static std::string file;  // kept from run to run: the lead-in is large
  file.clear();
  if (data[1] >= 1 && data[1] <= 32) {
    file.assign(menu::kBufferSize - data[1] - 2, 'x');
    file += "\r\n";
  } else if (data[1] >= 33 && data[1] <= 64) {
    // An LF-ended start, so that the rest begins within 32 bytes of the 65,536 that decide.
    file = "\n";
    file.append(menu::TextReader::kLineEndSample - 1 - (data[1] - 33), 'x');
  }
  file.append(reinterpret_cast<const char*>(data + 2), size - 2);

  if (menu_fuzz::decoded_by_default(file)) {
    return 0;  // decoded first: unicode_text_fuzz's
  }
  const std::size_t ctrl_z = file.find('\x1A');
  const std::size_t end = ctrl_z == std::string::npos ? file.size() : ctrl_z;

  const std::string_view sample =
      std::string_view(file).substr(0, std::min<std::size_t>(end, 65536));
  const bool lf_ended =
      sample.find('\n') != std::string_view::npos && sample.find('\r') == std::string_view::npos;
  // Where the first bare LF stands, or npos.
  std::size_t bare_lf = lf_ended ? std::string::npos : file.find('\n');
  while (bare_lf != std::string::npos && bare_lf > 0 && file[bare_lf - 1] == '\r') {
    bare_lf = file.find('\n', bare_lf + 1);
  }
  const std::string warning = "WARNING : t has a bare LF. Only CR ends a line.\n";
  std::string printed;

  menu_fuzz::take_console();
  std::FILE* stream = menu_fuzz::open_input(file);
  const menu_fuzz::Reused<menu::TextReader, 0> reader(stream, "t");
  auto line = std::make_unique<char[]>(capacity);
  std::size_t pos = 0;  // where the rules say the reader stands
  while (!reader->at_end()) {
    FUZZ_CHECK(pos < end);
    FUZZ_CHECK(reader->offset() == pos);
    const std::size_t stop = std::min(file.find_first_of(lf_ended ? "\r\n" : "\r", pos), end);
    FUZZ_CHECK(reader->at_eol() == (stop == pos));
    const std::size_t kept = reader->read_line(line.get(), capacity);
    const std::size_t expected = std::min(stop - pos, capacity);
    FUZZ_CHECK(kept == expected);
    FUZZ_CHECK(std::string_view(line.get(), kept) == std::string_view(file).substr(pos, kept));
    pos = stop;
    if (pos < end && file[pos] == '\n') {
      ++pos;
    } else if (pos < end) {  // a CR, with the CRs after it when an LF follows them
      std::size_t after_crs = pos + 1;
      while (after_crs < end && file[after_crs] == '\r') {
        ++after_crs;
      }
      pos = after_crs < end && file[after_crs] == '\n' ? after_crs + 1 : pos + 1;
    }
    printed += menu_fuzz::take_console();
    FUZZ_CHECK(printed == (bare_lf < pos ? warning : ""));
  }
  FUZZ_CHECK(pos == end);
  FUZZ_CHECK(reader->offset() == end);
  FUZZ_CHECK(reader->at_eol());
  FUZZ_CHECK(reader->get() == -1);
  reader->close();
  return 0;
}
