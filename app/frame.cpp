#include "app/frame.h"

#include <algorithm>

#include "app/font.h"

// width × height, every pixel white.
Frame make_frame(int32_t width, int32_t height) {
  Frame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                      WHITE_PIXEL);
  return frame;
}

// Nearest neighbour: destination (x, y) ← source (x × bw / dw, y × bh / dh); the canvas
// row stride is CANVAS_SIDE pixels of 4 bytes, blue first.
void stretch_canvas(Frame& frame, const Canvas& canvas, int32_t bitmap_width,
                    int32_t bitmap_height, int32_t dest_width, int32_t dest_height) {
  const int32_t width = std::min(dest_width, frame.width);
  const int32_t height = std::min(dest_height, frame.height);
  for (int32_t y = 0; y < height; ++y) {
    const int64_t source_y = int64_t{y} * bitmap_height / dest_height;
    for (int32_t x = 0; x < width; ++x) {
      const int64_t source_x = int64_t{x} * bitmap_width / dest_width;
      const uint8_t* pixel = &canvas.bytes[static_cast<std::size_t>(
          (source_y * CANVAS_SIDE + source_x) * 4)];
      frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                   static_cast<std::size_t>(x)] =
          uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | uint32_t{pixel[0]};
    }
  }
}

// Cell k covers x = rect.left + k × TEXT_ADVANCE onwards; glyph row r is drawn at
// y = rect.top + 1 + r, column c at x + c, bit (4 − c) of the row.
void draw_text(Frame& frame, const char* text, const Rect& rect) {
  const int32_t right = std::min(rect.right, frame.width);
  const int32_t bottom = std::min(rect.bottom, frame.height);
  const int32_t left = std::max(rect.left, 0);
  const int32_t top = std::max(rect.top, 0);
  for (int32_t k = 0; text[k] != '\0'; ++k) {
    const int32_t cell_x = rect.left + k * TEXT_ADVANCE;
    if (cell_x >= right) return;
    const Glyph& glyph = glyph_of(text[k]);
    for (int32_t dy = 0; dy < TEXT_LINE_HEIGHT; ++dy) {
      const int32_t y = rect.top + dy;
      if (y < top || y >= bottom) continue;
      const int32_t row = dy - 1;
      const uint8_t bits = row >= 0 && row < GLYPH_HEIGHT ? glyph.rows[row] : 0;
      for (int32_t dx = 0; dx < TEXT_ADVANCE; ++dx) {
        const int32_t x = cell_x + dx;
        if (x < left || x >= right) continue;
        const bool ink = dx < GLYPH_WIDTH && (bits >> (GLYPH_WIDTH - 1 - dx) & 1u) != 0;
        frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                     static_cast<std::size_t>(x)] = ink ? BLACK_PIXEL : WHITE_PIXEL;
      }
    }
  }
}
