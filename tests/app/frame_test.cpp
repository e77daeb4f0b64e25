// The in-memory client area: nearest-neighbour stretching and the opaque status text.
#include "app/frame.h"

#include <gtest/gtest.h>

#include "draw/image_drawing.h"

namespace {

// Checks stretch_canvas and draw_status_text on images held in memory, without a window. A frame
// starts filled with MARK, the drawing under test runs over it, and the pixels are read back: one
// that still holds MARK was not written. MARK serves for both drawings because its red is 0x12
// where the coordinate canvas has 200, and its three channels differ where text pixels are grey.
constexpr uint32_t MARK = 0x00123456;  // a colour neither drawing writes

// Pixel (x, y) blue x, green y, red 200, fourth byte 77.
Canvas coordinate_canvas() {
  Canvas canvas;
  for (int32_t y = 0; y < CANVAS_SIDE; ++y)
    for (int32_t x = 0; x < CANVAS_SIDE; ++x) {
      // Four bytes a pixel, row after row: pixel (1, 0) starts at byte 4 and pixel (0, 1) at byte
      // 128.
      uint8_t* pixel = &canvas.bytes[static_cast<std::size_t>(4 * (y * CANVAS_SIDE + x))];
      pixel[0] = static_cast<uint8_t>(x);
      pixel[1] = static_cast<uint8_t>(y);
      pixel[2] = 200;
      pixel[3] = 77;
    }
  return canvas;
}

// Does no range check, so x and y must lie inside the frame; in a frame 40 wide, (5, 2) is entry
// 85.
uint32_t pixel_at(const Image& frame, int32_t x, int32_t y) {
  return frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
}

// The frame's form of a coordinate_canvas pixel, red in bits 16 to 23: (1, 1) gives 0x00C80101.
// The fourth byte, 77, must not show up in it.
uint32_t canvas_pixel(int32_t x, int32_t y) {
  return 200u << 16 | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x);
}

Image marked_frame(int32_t width, int32_t height) {
  return make_image(width, height, colour_of(MARK));
}

// The source column is x * 32 / width in whole numbers, and rows go alike. At width 220, x = 6
// gives 192 / 220 = 0 and x = 7 gives 224 / 220 = 1. Shrinking skips pixels: at width 16, x = 15
// gives 30.
TEST(StretchCanvas, TakesTheSourcePixelRoundedDown) {
  struct Case {
    int32_t dest_width, dest_height, x, y, source_x, source_y;
  };
  const Case cases[] = {
      {32, 32, 0, 0, 0, 0},   {32, 32, 31, 17, 31, 17},     {64, 64, 1, 1, 0, 0},
      {64, 64, 2, 3, 1, 1},   {64, 64, 63, 63, 31, 31},     {220, 260, 6, 8, 0, 0},
      {220, 260, 7, 9, 1, 1}, {220, 260, 219, 259, 31, 31}, {220, 260, 110, 130, 16, 16},
      {16, 8, 1, 1, 2, 4},    {16, 8, 15, 7, 30, 28},       {1, 1, 0, 0, 0, 0},
  };
  const Canvas canvas = coordinate_canvas();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.dest_width << "x" << c.dest_height << " at " << c.x << "," << c.y);
    Image frame = marked_frame(c.dest_width, c.dest_height);
    stretch_canvas(frame, canvas, 32, 32, c.dest_width, c.dest_height);
    EXPECT_EQ(pixel_at(frame, c.x, c.y), canvas_pixel(c.source_x, c.source_y));
    // The destination is the whole frame here, so a gap left anywhere is an error.
    for (uint32_t pixel : frame.pixels) ASSERT_NE(pixel, MARK);
  }
}

TEST(StretchCanvas, ShowsRedGreenBlueAndIgnoresTheFourthByte) {
  Canvas canvas;
  canvas.bytes.fill(0);
  canvas.bytes[0] = 0x11;  // blue
  canvas.bytes[1] = 0x22;  // green
  canvas.bytes[2] = 0x33;  // red
  canvas.bytes[3] = 0xFF;
  Image frame = marked_frame(32, 32);
  stretch_canvas(frame, canvas, 32, 32, 32, 32);
  EXPECT_EQ(pixel_at(frame, 0, 0), 0x00332211u);
}

TEST(StretchCanvas, WritesOnlyTheDestinationInsideTheFrame) {
  const Canvas canvas = coordinate_canvas();
  Image larger = marked_frame(40, 30);
  stretch_canvas(larger, canvas, 32, 32, 20, 10);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x)
      EXPECT_EQ(pixel_at(larger, x, y) == MARK, x >= 20 || y >= 10) << x << "," << y;

  // The scale comes from the requested 64, not from the frame's 10: 9 * 32 / 64 = 4, where scaling
  // to the frame would give 28.
  Image smaller = marked_frame(10, 10);
  stretch_canvas(smaller, canvas, 32, 32, 64, 64);  // clipped to the frame
  EXPECT_EQ(pixel_at(smaller, 9, 9), canvas_pixel(4, 4));
}

// The text's box, from the rectangle's top left, is white behind black and grey glyph
// pixels; everything outside it is untouched.
TEST(DrawStatusText, PaintsAnOpaqueBoxWithBlackText) {
  const char* text = "results: large aquatic pig 99.9 confidence";
  const Rect rect{3, 2, 400, 40};
  Image frame = marked_frame(400, 40);
  draw_status_text(draw_into(frame).get(), text, rect);
  const Rect box = status_text_box(text, rect);
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.top, 2);
  EXPECT_GT(box.right - box.left, 150);
  EXPECT_GT(box.bottom - box.top, 10);
  EXPECT_LT(box.bottom - box.top, 20);
  int64_t dark = 0, white = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 400; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const uint32_t pixel = pixel_at(frame, x, y);
      if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) {
        ASSERT_EQ(pixel, MARK);
        continue;
      }
      const Rgb c = colour_of(pixel);
      // MARK would fail this too, so a hole in the box's background is caught.
      ASSERT_TRUE(c[0] == c[1] && c[1] == c[2]);
      dark += c[0] < 96;
      white += pixel == 0x00FFFFFFu;
    }
  EXPECT_GT(dark, 50);
  EXPECT_GT(white, dark);
}

// Text longer than the rectangle, or a rectangle shorter than the line, is cut at its
// edges.
TEST(DrawStatusText, ClipsToTheRectangle) {
  // The first rectangle is only 8 high; the second is higher than the 30-row frame, so there the
  // width does the cutting.
  const Rect rects[] = {{0, 0, 30, 8}, {0, 0, 12, 100}};
  for (const Rect& rect : rects) {
    Image frame = marked_frame(60, 30);
    draw_status_text(draw_into(frame).get(), "WWWWWWWWWWWWWWWWWWWW", rect);
    const Rect box = status_text_box("WWWWWWWWWWWWWWWWWWWW", rect);
    EXPECT_EQ(box.right, rect.right);
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 60; ++x)
        EXPECT_EQ(pixel_at(frame, x, y) == MARK, x >= box.right || y >= box.bottom)
            << x << "," << y;
  }
}

}  // namespace
