// The viewer's screen on arbitrary bytes: any text, cut into entries at its LFs, draws within
// the screen (the sanitizers watch every cell written), and the forms made of it stay within
// their bounds. The first byte picks the screen's height.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/forms.h"
#include "viewer/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  constexpr int kHeights[] = {25, 43, 50, 1};
  menu::view::Screen screen(kHeights[data[0] % 4]);
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::uint32_t entry = 1;
  for (;;) {
    const std::size_t end = text.find('\n');
    screen.draw(text.substr(0, end), entry);
    (void)menu::view::shown_characters(text.substr(0, end));
    if (end == std::string_view::npos) {
      break;
    }
    screen.end_line();
    text.remove_prefix(end + 1);
    ++entry;
  }
  const menu::view::Screen::Lost lost = screen.scrolled_off();
  if (lost.first > lost.last || lost.last > entry) {
    __builtin_trap();
  }
  return 0;
}
