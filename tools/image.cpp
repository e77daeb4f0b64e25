/*
 * Builds and draws on plain RGB pictures held as one byte vector, three bytes a pixel, row after
 * row. make_image sizes the vector, and pixel_at turns a column and row into an address in it.
 * fill_box and draw_record_picture write through that address, and draw_text goes through
 * fill_box. Boxes and text are therefore clipped to the picture, whereas pixel_at and
 * draw_record_picture need coordinates that lie inside it.
 */
#include "tools/image.h"

#include <algorithm>

#include "dataset/training_file.h"

RgbImage make_image(int32_t width, int32_t height, Rgb fill) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t at = 0; at < image.rgb.size(); at += 3)
    std::copy(fill.begin(), fill.end(), image.rgb.begin() + static_cast<std::ptrdiff_t>(at));
  return image;
}

uint8_t* pixel_at(RgbImage& image, int32_t x, int32_t y) {
  return &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
}

const uint8_t* pixel_at(const RgbImage& image, int32_t x, int32_t y) {
  return &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
}

// Clips both ranges first; a box wholly outside leaves an empty range, so nothing is written.
void fill_box(RgbImage& image, int32_t left, int32_t top, int32_t width, int32_t height,
              Rgb colour) {
  const int32_t x0 = std::max(left, 0), x1 = std::min(left + width, image.width);
  const int32_t y0 = std::max(top, 0), y1 = std::min(top + height, image.height);
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x)
      std::copy(colour.begin(), colour.end(), pixel_at(image, x, y));
}

void draw_record_picture(RgbImage& image, int32_t left, int32_t top, const uint8_t* record,
                         int32_t scale) {
  for (int32_t y = 0; y < CANVAS_SIDE * scale; ++y)
    for (int32_t x = 0; x < CANVAS_SIDE * scale; ++x) {
      // Integer division repeats each record pixel scale times both ways: at scale 2, x = 5 and y
      // = 3 read plane byte 1 × 32 + 2 = 34.
      const int64_t p = (y / scale) * CANVAS_SIDE + x / scale;
      uint8_t* pixel = pixel_at(image, left + x, top + y);
      pixel[0] = record[RED_OFFSET + p];
      pixel[1] = record[GREEN_OFFSET + p];
      pixel[2] = record[BLUE_OFFSET + p];
    }
}

int32_t text_width(std::string_view text, int32_t scale) {
  // Without this, the formula below would give −scale for an empty text.
  if (text.empty()) return 0;
  return (static_cast<int32_t>(text.size()) * TEXT_ADVANCE - (TEXT_ADVANCE - GLYPH_WIDTH)) * scale;
}

// Glyph row r, bit 4 − column: set bits become scale × scale blocks.
void draw_text(RgbImage& image, int32_t left, int32_t top, std::string_view text, int32_t scale,
               Rgb colour) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    const Glyph& glyph = glyph_of(text[k]);
    const int32_t x0 = left + static_cast<int32_t>(k) * TEXT_ADVANCE * scale;
    for (int32_t row = 0; row < GLYPH_HEIGHT; ++row)
      for (int32_t column = 0; column < GLYPH_WIDTH; ++column)
        if ((glyph.rows[row] >> (GLYPH_WIDTH - 1 - column)) & 1)
          fill_box(image, x0 + column * scale, top + row * scale, scale, scale, colour);
  }
}
