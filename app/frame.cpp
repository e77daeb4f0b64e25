/*
 * Builds the picture of the client area in two layers. The canvas is copied into the frame's
 * pixels by integer scaling, and the status line then goes over it through cairo, so the text has
 * to be drawn after the stretch. The text's box is computed apart from the drawing and bounds both
 * the white fill and the glyphs.
 */
#include "app/frame.h"

#include <algorithm>

#include "draw/shapes.h"
#include "draw/text.h"

// Nearest neighbour: destination (x, y) ← source (x × bw / dw, y × bh / dh); the canvas
// row stride is CANVAS_SIDE pixels of 4 bytes, blue first.
void stretch_canvas(Image& frame, const Canvas& canvas, int32_t bitmap_width, int32_t bitmap_height,
                    int32_t dest_width, int32_t dest_height) {
  // Only the loop bounds are clipped; the scale still divides by the full destination size, so a
  // small frame crops the picture. A zero size skips the loops and with them the division.
  const int32_t width = std::min(dest_width, frame.width);
  const int32_t height = std::min(dest_height, frame.height);
  for (int32_t y = 0; y < height; ++y) {
    const int64_t source_y = int64_t{y} * bitmap_height / dest_height;
    for (int32_t x = 0; x < width; ++x) {
      // With 32 canvas pixels over 220, x = 6 gives 192 / 220 = 0, x = 7 gives 1 and x = 219 gives
      // 31, the last column.
      const int64_t source_x = int64_t{x} * bitmap_width / dest_width;
      const uint8_t* pixel =
          &canvas.bytes[static_cast<std::size_t>((source_y * CANVAS_SIDE + source_x) * 4)];
      frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                   static_cast<std::size_t>(x)] =
          uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | uint32_t{pixel[0]};
    }
  }
}

Rect status_text_box(const char* text, const Rect& rect) {
  Rect box;
  box.left = rect.left;
  box.top = rect.top;
  box.right = std::min(rect.right, rect.left + text_width(text, STATUS_TEXT_SIZE));
  box.bottom = std::min(rect.bottom, rect.top + text_line_height(STATUS_TEXT_SIZE));
  return box;
}

void draw_status_text(cairo_t* cr, const char* text, const Rect& rect) {
  const Rect box = status_text_box(text, rect);
  // An empty or inverted rectangle leaves nothing to paint.
  if (box.right <= box.left || box.bottom <= box.top) return;
  cairo_save(cr);
  cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
  cairo_clip(cr);
  fill_box(cr, box.left, box.top, box.right - box.left, box.bottom - box.top, WHITE);
  draw_text(cr, rect.left, rect.top, text, {.size = STATUS_TEXT_SIZE});
  cairo_restore(cr);
}
