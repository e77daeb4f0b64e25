// The in-memory client area: nearest-neighbour stretching, the text cells, the font.
#include <gtest/gtest.h>

#include <set>

#include "app/font.h"
#include "app/frame.h"

namespace {

constexpr uint32_t MARK = 0x00123456;  // a colour neither drawing writes

// Pixel (x, y) blue x, green y, red 200, fourth byte 77.
Canvas coordinate_canvas() {
  Canvas canvas;
  for (int32_t y = 0; y < CANVAS_SIDE; ++y)
    for (int32_t x = 0; x < CANVAS_SIDE; ++x) {
      uint8_t* pixel = &canvas.bytes[static_cast<std::size_t>(4 * (y * CANVAS_SIDE + x))];
      pixel[0] = static_cast<uint8_t>(x);
      pixel[1] = static_cast<uint8_t>(y);
      pixel[2] = 200;
      pixel[3] = 77;
    }
  return canvas;
}

uint32_t pixel_at(const Frame& frame, int32_t x, int32_t y) {
  return frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
}

uint32_t canvas_pixel(int32_t x, int32_t y) {
  return 200u << 16 | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x);
}

Frame marked_frame(int32_t width, int32_t height) {
  Frame frame = make_frame(width, height);
  frame.pixels.assign(frame.pixels.size(), MARK);
  return frame;
}

TEST(StretchCanvas, TakesTheSourcePixelRoundedDown) {
  struct Case {
    int32_t dest_width, dest_height, x, y, source_x, source_y;
  };
  const Case cases[] = {
      {32, 32, 0, 0, 0, 0},      {32, 32, 31, 17, 31, 17},   {64, 64, 1, 1, 0, 0},
      {64, 64, 2, 3, 1, 1},      {64, 64, 63, 63, 31, 31},   {220, 260, 6, 8, 0, 0},
      {220, 260, 7, 9, 1, 1},    {220, 260, 219, 259, 31, 31}, {220, 260, 110, 130, 16, 16},
      {16, 8, 1, 1, 2, 4},       {16, 8, 15, 7, 30, 28},     {1, 1, 0, 0, 0, 0},
  };
  const Canvas canvas = coordinate_canvas();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dest_width << "x" << c.dest_height << " at " << c.x
                                    << "," << c.y);
    Frame frame = marked_frame(c.dest_width, c.dest_height);
    stretch_canvas(frame, canvas, 32, 32, c.dest_width, c.dest_height);
    EXPECT_EQ(pixel_at(frame, c.x, c.y), canvas_pixel(c.source_x, c.source_y));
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
  Frame frame = marked_frame(32, 32);
  stretch_canvas(frame, canvas, 32, 32, 32, 32);
  EXPECT_EQ(pixel_at(frame, 0, 0), 0x00332211u);
}

TEST(StretchCanvas, WritesOnlyTheDestinationInsideTheFrame) {
  const Canvas canvas = coordinate_canvas();
  Frame larger = marked_frame(40, 30);
  stretch_canvas(larger, canvas, 32, 32, 20, 10);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x)
      EXPECT_EQ(pixel_at(larger, x, y) == MARK, x >= 20 || y >= 10) << x << "," << y;

  Frame smaller = marked_frame(10, 10);
  stretch_canvas(smaller, canvas, 32, 32, 64, 64);  // clipped to the frame
  EXPECT_EQ(pixel_at(smaller, 9, 9), canvas_pixel(4, 4));
}

// Cell of character k: columns left + 6k .. left + 6k + 5, rows top .. top + 8; glyph
// rows from top + 1.
TEST(DrawText, PaintsOpaqueCellsWithTheGlyphsInBlack) {
  Frame frame = marked_frame(30, 20);
  draw_text(frame, "Ab", Rect{2, 3, 30, 20});
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 30; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const bool in_cell = x >= 2 && x < 2 + 2 * TEXT_ADVANCE && y >= 3 && y < 3 + TEXT_LINE_HEIGHT;
      if (!in_cell) {
        EXPECT_EQ(pixel_at(frame, x, y), MARK);
        continue;
      }
      const int32_t k = (x - 2) / TEXT_ADVANCE, column = (x - 2) % TEXT_ADVANCE, row = y - 4;
      const Glyph& glyph = glyph_of(k == 0 ? 'A' : 'b');
      const bool ink = column < GLYPH_WIDTH && row >= 0 && row < GLYPH_HEIGHT &&
                       (glyph.rows[row] >> (GLYPH_WIDTH - 1 - column) & 1) != 0;
      EXPECT_EQ(pixel_at(frame, x, y), ink ? BLACK_PIXEL : WHITE_PIXEL);
    }
  }
}

TEST(DrawText, ClipsToTheRectangleAndTheFrame) {
  struct Case {
    Rect rect;
    int32_t right, bottom;  // first column and row left untouched
  };
  for (const Case& c : {Case{{0, 0, 8, 5}, 8, 5}, Case{{0, 0, 100, 100}, 12, 9}}) {
    Frame frame = marked_frame(12, 9);
    draw_text(frame, "WWWWWWWWWWWWWWWWWWWW", c.rect);
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 12; ++x)
        EXPECT_EQ(pixel_at(frame, x, y) == MARK, x >= c.right || y >= c.bottom) << x << "," << y;
  }
}

TEST(Font, EveryPrintableGlyphIsDistinctAndFiveColumnsWide) {
  std::set<std::array<uint8_t, GLYPH_HEIGHT>> seen;
  for (char c = FIRST_GLYPH; c <= LAST_GLYPH; ++c) {
    const Glyph& glyph = glyph_of(c);
    for (uint8_t row : glyph.rows) EXPECT_EQ(row >> GLYPH_WIDTH, 0) << c;
    EXPECT_TRUE(seen.insert(glyph.rows).second) << "glyph of '" << c << "' repeats another";
  }
  for (uint8_t row : glyph_of(' ').rows) EXPECT_EQ(row, 0);
}

TEST(Font, UnprintableCharactersShowAsQuestionMark) {
  for (char c : {'\n', '\t', '\x7F', '\x01'}) EXPECT_EQ(&glyph_of(c), &glyph_of('?'));
}

}  // namespace
