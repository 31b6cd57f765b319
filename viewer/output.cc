// The viewer's output streams.
#include "viewer/output.h"

#include <string>

#include "system/platform.h"

namespace menu::view {

// Offers each line to the console first and falls back to the checked byte stream when that
// declines.
Output::Output(std::FILE* file, std::string_view path)
    : file_(file), bytes_(file, buffer_, marks_, path) {}

void Output::line(std::string_view text) {
  const platform::LinePiece pieces[] = {{text, platform::TextBytes::kUtf8}};
  if (platform::write_console_line(file_, pieces)) {
    return;
  }
  bytes_.begin_unit();
  bytes_.write(text);
  bytes_.put('\n');
}

}  // namespace menu::view

namespace menu::view {

void Output::coloured_line(std::span<const platform::ColouredPiece> pieces) {
  if (platform::write_console_coloured_line(file_, pieces)) {
    return;
  }
  // A declined coloured line loses its colours; joining the pieces first keeps them on one line
  // with a single LF.
  std::string text;
  for (const platform::ColouredPiece& piece : pieces) {
    text += piece.utf8;
  }
  line(text);
}

}  // namespace menu::view
