// Where the viewer's lines and files go: a checked byte stream, or a console that is given the
// lines as characters.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "system/byte_io.h"
#include "system/platform.h"

namespace menu::view {

class Output {
 public:
  // `path` names the file in the diagnostic of a failure ("standard output" for it).
  Output(std::FILE* file, std::string_view path);

  // Bytes, as they are.
  void write(std::string_view bytes) { bytes_.write(bytes); }
  // A line of UTF-8 and its line end, LF. A console that takes characters (a Windows
  // console) is given the line's characters instead.
  void line(std::string_view text);
  // A line in colours, to a console that takes no colour sequences; elsewhere its text alone.
  void coloured_line(std::span<const platform::ColouredPiece> pieces);
  // A file is flushed, synced and closed, all checked; standard output is only flushed (checked):
  // a pipe or a terminal has nothing to sync, and the stream stays the program's.
  void close() {
    if (file_ == stdout) {
      bytes_.flush();
    } else {
      bytes_.close();
    }
  }

 private:
  std::FILE* file_;
  std::array<std::uint8_t, kBufferSize> buffer_;
  std::array<std::uint32_t, marks_for(kBufferSize, 1)> marks_;
  ByteWriter bytes_;
};

}  // namespace menu::view
