// Fuzz target: the Unicode reader (TextSource) on arbitrary bytes behind each byte order mark,
// and without one.
//
// Input: byte 0 chooses the start of the file and the mode: 0 the UTF-8 mark EF BB BF, 1 the
// UTF-16 LE mark FF FE, 2 the UTF-16 BE mark FE FF, 3 no mark read with --utf8, 4 the UTF-8
// mark read with --utf8, 5 the UTF-16 LE mark read with --utf8, 6 no mark read with --cp437,
// 7 the UTF-8 mark read with --cp437, others no mark and no option; byte 1, when it is 1..16,
// puts the rest after filler so that it begins that many stored bytes before the end of the
// reader's first block of 65,536. The rest of the input follows.
//
// Property: the stored bytes handed out, and the file offset and position of each, are those of
// a plain reference decoder written here (UTF-8 by the table of well-formed byte sequences,
// UTF-16 by code units, each character looked up in the code page 437 table one by one):
// - with --cp437 every file is code page 437; else a file is UTF-8 when it begins with the
//   mark (skipped), UTF-16 when it begins with FF FE (FE FF) and one of the first 256
//   characters after the mark has the high byte 00, UTF-8 when read with --utf8; without an
//   option, UTF-8 when the 65,536 bytes from its first byte above 127 on (fewer at its end)
//   are, up to a Ctrl-Z, UTF-8 of characters code page 437 has (a sequence cut by a full
//   window's end counts), and no Ctrl-Z comes before that byte; otherwise code page 437,
//   every byte handed out as it is;
// - decoding stops after a Ctrl-Z;
// - at the first sequence that is not well formed, or whose character code page 437 lacks,
//   the reader stops with the fatal error EILSEQ at that sequence's first byte, once every
//   stored byte before it has been handed out; otherwise it ends at the end of the file.
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text_source.h"
#include "fuzz/fuzz_io.h"
#include "system/code_page_437.h"

namespace {

struct Decoded {
  std::string stored;
  std::vector<std::uint64_t> offsets;  // of each stored byte
  std::optional<std::uint64_t> bad;    // the offset of the first bad sequence
};

// Appends the stored byte of c at `at`; false when the decoding stops (bad, or a Ctrl-Z).
bool store(Decoded& d, char32_t c, std::uint64_t at) {
  const int b = menu_fuzz::byte_of(c);
  if (b < 0) {
    d.bad = at;
    return false;
  }
  d.stored += static_cast<char>(b);
  d.offsets.push_back(at);
  return b != 0x1A;
}

Decoded decode_utf8(std::string_view file, std::size_t from) {
  Decoded d;
  for (std::size_t i = from; i < file.size();) {
    const std::size_t n = menu_fuzz::utf8_length(file, i);
    if (n == 0) {
      d.bad = i;
      return d;
    }
    const auto byte = [&file](std::size_t k) { return static_cast<unsigned char>(file[k]); };
    char32_t c = n == 1 ? byte(i) : byte(i) & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      c = c << 6 | (byte(i + k) & 0x3F);
    }
    if (!store(d, c, i)) {
      return d;
    }
    i += n;
  }
  return d;
}

Decoded decode_utf16(std::string_view file, bool little_endian) {
  Decoded d;
  for (std::size_t i = 2; i < file.size(); i += 2) {
    if (i + 1 == file.size()) {
      d.bad = i;
      return d;
    }
    const auto low = static_cast<unsigned char>(file[little_endian ? i : i + 1]);
    const auto high = static_cast<unsigned char>(file[little_endian ? i + 1 : i]);
    const char32_t c = static_cast<char32_t>(high << 8 | low);
    if (c >= 0xD800 && c <= 0xDFFF) {  // half of a character beyond code page 437, or none
      d.bad = i;
      return d;
    }
    if (!store(d, c, i)) {
      return d;
    }
  }
  return d;
}

Decoded as_stored(std::string_view file) {
  Decoded d;
  d.stored = file;
  for (std::size_t i = 0; i < file.size(); ++i) {
    d.offsets.push_back(i);
  }
  return d;
}

Decoded reference(std::string_view file, menu::TextMode mode) {
  const auto starts = [&file](std::string_view mark) {
    return file.substr(0, mark.size()) == mark;
  };
  if (mode == menu::TextMode::kCodePage437) {
    return as_stored(file);
  }
  if (starts("\xEF\xBB\xBF")) {
    return decode_utf8(file, 3);
  }
  if (menu_fuzz::read_as_unicode(file)) {
    return decode_utf16(file, file[0] == '\xFF');
  }
  if (mode == menu::TextMode::kUtf8) {
    return decode_utf8(file, 0);
  }
  return menu_fuzz::found_utf8(file) ? decode_utf8(file, 0) : as_stored(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  menu_fuzz::start_harness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  constexpr std::string_view kStarts[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", "",
                                          "\xEF\xBB\xBF", "\xFF\xFE", "",         "\xEF\xBB\xBF"};
  const bool known = data[0] < 8;
  const menu::TextMode mode = data[0] >= 3 && data[0] <= 5   ? menu::TextMode::kUtf8
                              : data[0] == 6 || data[0] == 7 ? menu::TextMode::kCodePage437
                                                             : menu::TextMode::kDecide;
  static std::string file;  // kept from run to run: the filler is large
  file.assign(known ? kStarts[data[0]] : "");
  if (data[1] >= 1 && data[1] <= 16) {
    // 'x' in the file's encoding, so many that the rest begins data[1] stored bytes before
    // the first block's end (for a code page 437 file, its first buffer's).
    const std::size_t filler = menu::kBufferSize - data[1];
    for (std::size_t i = 0; i < filler; ++i) {
      file += data[0] == 1 || data[0] == 5 ? std::string_view("x\0", 2)
              : data[0] == 2               ? std::string_view("\0x", 2)
                                           : "x";
    }
  }
  file.append(reinterpret_cast<const char*>(data + 2), size - 2);
  const Decoded expected = reference(file, mode);

  std::FILE* stream = menu_fuzz::open_input(file);
  const menu_fuzz::Reused<menu::TextSource, 0> source(stream, mode);
  std::size_t i = 0;
  std::optional<menu_fuzz::FatalStopped> stopped;
  try {
    for (;;) {
      const auto chunk = source->available();
      if (chunk.empty()) {
        break;
      }
      FUZZ_CHECK(i < expected.stored.size());
      FUZZ_CHECK(source->peek() == static_cast<unsigned char>(expected.stored[i]));
      FUZZ_CHECK(chunk[0] == static_cast<unsigned char>(expected.stored[i]));
      FUZZ_CHECK(source->position() == i);
      FUZZ_CHECK(source->offset() == expected.offsets[i]);
      source->skip(1);
      ++i;
    }
  } catch (const menu_fuzz::FatalStopped& stop) {
    stopped = stop;
  }
  FUZZ_CHECK(i == expected.stored.size());
  FUZZ_CHECK(stopped.has_value() == expected.bad.has_value());
  if (stopped) {
    FUZZ_CHECK(stopped->number == EILSEQ);
    FUZZ_CHECK(stopped->offset == *expected.bad);
  } else {
    FUZZ_CHECK(source->peek() == -1);
  }
  menu_fuzz::take_console();
  source->close();
  return 0;
}
