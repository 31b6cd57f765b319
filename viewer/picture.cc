// The screen as a PNG, made by stb_image_write.
#include <array>
#include <cerrno>
#include <cstdint>

#include "stb_image_write.h"
#include "system/fatal.h"
#include "viewer/forms.h"
#include "viewer/glyphs.h"

namespace menu::view {
namespace {

// Paints the screen cell by cell into one static RGB buffer, then has the PNG encoder pass its
// result through a callback to the output. The buffer is sized for the tallest screen, so a
// shorter one fills and encodes only its leading rows.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kWidth = kColumns * kCellWidth;

// The pixels of the tallest screen, RGB, row after row.
std::array<std::uint8_t, static_cast<std::size_t>(kWidth) * kMostRows * kCellHeight * 3> pixels;

void set_pixel(std::size_t at, std::uint32_t colour) {
  pixels[at] = static_cast<std::uint8_t>(colour >> 16);
  pixels[at + 1] = static_cast<std::uint8_t>(colour >> 8);
  pixels[at + 2] = static_cast<std::uint8_t>(colour);
}

void draw_cell(const Cell& cell, int row, int column) {
  const std::uint32_t ink = kPalette[cell.foreground & 15];
  const std::uint32_t paper = kPalette[cell.background & 7];
  const std::uint8_t* glyph = glyph_of(cell.character);
  for (int y = 0; y < kCellHeight; ++y) {
    const auto line = static_cast<std::size_t>(row * kCellHeight + y);
    for (int x = 0; x < kCellWidth; ++x) {
      const bool on = (glyph[y] & (0x80 >> x)) != 0;
      // Pixel index times three bytes: row 1, column 2, y 0, x 3 is (16 * 640 + 19) * 3 = 30777.
      const auto at = (line * kWidth + static_cast<std::size_t>(column * kCellWidth + x)) * 3;
      set_pixel(at, on ? ink : paper);
    }
  }
}

// The context is the Output whose address write_picture passes to the encoder.
void to_output(void* context, void* data, int size) {
  static_cast<Output*>(context)->write(
      {static_cast<const char*>(data), static_cast<std::size_t>(size)});
}

}  // namespace

void write_picture(const Screen& screen, Output& out) {
  for (int row = 0; row < screen.rows(); ++row) {
    for (int c = 0; c < kColumns; ++c) {
      draw_cell(screen.at(row, c), row, c);
    }
  }
  // The library holds the compressed picture in memory until it hands it over whole.
  if (stbi_write_png_to_func(to_output, &out, kWidth, screen.rows() * kCellHeight, 3, pixels.data(),
                             kWidth * 3) == 0) {
    // The encoder's zero return brings no error code, so a failure is reported as memory running
    // out.
    fatal_io_error(ENOMEM, 0);
  }
}

}  // namespace menu::view
