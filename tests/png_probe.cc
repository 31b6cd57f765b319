// Reads a PNG back (stb_image) for the tests of the viewer's pictures and pages, and prints
//   png_probe FILE                 its width and height;
//   png_probe FILE X Y             the colour of the pixel at X, Y as RRGGBB;
//   png_probe FILE cell ROW COLUMN PAPER
//                                  a screen's cell (8 by 16 pixels, from 1) on the paper
//                                  colour PAPER (RRGGBB): the ink's colour (PAPER when the
//                                  cell holds no other) and its 16 rows as hexadecimal bytes,
//                                  the pixels not in the paper colour as bits, the leftmost
//                                  the top one;
//   png_probe glyph BYTE           the font's glyph of a code page 437 byte, in the same form.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "stb_image.h"
#include "viewer/glyphs.h"

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  unsigned char* pixels = nullptr;

  unsigned colour(int x, int y) const {
    const unsigned char* p = pixels + (static_cast<std::size_t>(y) * width + x) * 3;
    return (unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | p[2];
  }
};

void print_rows(const unsigned char* rows) {
  for (int y = 0; y < 16; ++y) {
    std::printf("%02X", rows[y]);
  }
  std::printf("\n");
}

int cell(const Picture& picture, int row, int column, unsigned paper) {
  const int left = (column - 1) * 8, top = (row - 1) * 16;
  if (left + 8 > picture.width || top + 16 > picture.height) {
    std::fprintf(stderr, "png_probe: no cell %d, %d\n", row, column);
    return 1;
  }
  unsigned ink = paper;
  unsigned char rows[16] = {};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const unsigned c = picture.colour(left + x, top + y);
      if (c != paper) {
        ink = c;
        rows[y] = static_cast<unsigned char>(rows[y] | (0x80 >> x));
      }
    }
  }
  std::printf("%06X ", ink);
  print_rows(rows);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "glyph") {
    print_rows(menu::view::glyph_of(static_cast<std::uint8_t>(std::atoi(argv[2]))));
    return 0;
  }
  if (argc < 2) {
    return 2;
  }
  Picture picture;
  int channels = 0;
  picture.pixels = stbi_load(argv[1], &picture.width, &picture.height, &channels, 3);
  if (picture.pixels == nullptr) {
    std::fprintf(stderr, "png_probe: %s: %s\n", argv[1], stbi_failure_reason());
    return 1;
  }
  int status = 0;
  if (argc == 2) {
    std::printf("%d %d\n", picture.width, picture.height);
  } else if (argc == 6 && std::string(argv[2]) == "cell") {
    status = cell(picture, std::atoi(argv[3]), std::atoi(argv[4]),
                  static_cast<unsigned>(std::strtoul(argv[5], nullptr, 16)));
  } else if (argc == 4) {
    std::printf("%06X\n", picture.colour(std::atoi(argv[2]), std::atoi(argv[3])));
  } else {
    status = 2;
  }
  stbi_image_free(picture.pixels);
  return status;
}
