#include "draw/text.h"

#include <gtest/gtest.h>

#include "draw/image_drawing.h"
#include "ink_box.h"

namespace {

constexpr double SIZE = 14.0;

TextStyle style_of(TextAlign align, bool upward = false, Rgb colour = BLACK) {
  return {.size = SIZE, .colour = colour, .align = align, .upward = upward};
}

TEST(TextFont, DejaVuSansIsFound) { EXPECT_NO_THROW(check_text_font()); }

TEST(TextWidth, GrowsWithTheTextAndTheSize) {
  EXPECT_EQ(text_width("", SIZE), 0);
  EXPECT_GT(text_width("i", SIZE), 0);
  EXPECT_GT(text_width("large", SIZE), text_width("lar", SIZE));
  EXPECT_GT(text_width("WWWW", SIZE), text_width("iiii", SIZE));
  EXPECT_GT(text_width("large", 2 * SIZE), text_width("large", SIZE));
  EXPECT_GE(text_line_height(SIZE), SIZE);
  EXPECT_LT(text_line_height(SIZE), 2 * SIZE);
}

// The ink stays in the line box that the anchor and the measures give, and fills a fair
// part of it: for each alignment, level and turned upwards.
TEST(DrawText, InkLiesInTheLineBoxOfTheAnchor) {
  const std::string text = "large aquatic pig";
  const int32_t width = text_width(text, SIZE), line = text_line_height(SIZE);
  struct Case {
    TextAlign align;
    bool upward;
    int32_t left, top, right, bottom;  // the line box for the anchor (150, 150)
  };
  const Case cases[] = {
      {TextAlign::Left, false, 150, 150, 150 + width, 150 + line},
      {TextAlign::Right, false, 150 - width, 150, 150, 150 + line},
      {TextAlign::Centre, false, 150 - width / 2 - 1, 150, 150 + width / 2 + 1, 150 + line},
      {TextAlign::Left, true, 150, 150 - width, 150 + line, 150},
      {TextAlign::Right, true, 150, 150, 150 + line, 150 + width},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "align " << static_cast<int>(c.align) << " upward " << c.upward);
    Image image = make_image(300, 300, WHITE);
    draw_text(draw_into(image).get(), 150, 150, text, style_of(c.align, c.upward));
    const InkBox box = ink_box(image, WHITE);
    EXPECT_GE(box.left, c.left);
    EXPECT_GE(box.top, c.top);
    EXPECT_LE(box.right, c.right);
    EXPECT_LE(box.bottom, c.bottom);
    // Spans most of the advance along the line, and the descender of "g" reaches down.
    const int32_t along = c.upward ? box.bottom - box.top : box.right - box.left;
    const int32_t across = c.upward ? box.right - box.left : box.bottom - box.top;
    EXPECT_GT(along, width * 9 / 10);
    EXPECT_GT(across, line * 7 / 10);
  }
}

// Black on white gives greys only, with solid black in the strokes; a colour stays that
// colour where the strokes are solid.
TEST(DrawText, InkIsTheColourBlendedWithTheBackground) {
  Image image = make_image(120, 30, WHITE);
  draw_text(draw_into(image).get(), 2, 2, "Hello", style_of(TextAlign::Left));
  int64_t solid = 0;
  for (uint32_t pixel : image.pixels) {
    const Rgb c = colour_of(pixel);
    EXPECT_EQ(c[0], c[1]);
    EXPECT_EQ(c[1], c[2]);
    solid += c == BLACK;
  }
  EXPECT_GT(solid, 10);

  constexpr Rgb RED = {220, 0, 0};
  Image red = make_image(120, 30, WHITE);
  draw_text(draw_into(red).get(), 2, 2, "Hello", style_of(TextAlign::Left, false, RED));
  int64_t solid_red = 0;
  for (uint32_t pixel : red.pixels) solid_red += colour_of(pixel) == RED;
  EXPECT_EQ(solid_red, solid);
}

// Descenders are drawn: "g", "p" and "q" reach below the baseline that "a" sits on.
TEST(DrawText, DescendersGoBelowTheBaseline) {
  Image plain = make_image(60, 40, WHITE), descending = make_image(60, 40, WHITE);
  draw_text(draw_into(plain).get(), 2, 2, "aaa", style_of(TextAlign::Left));
  draw_text(draw_into(descending).get(), 2, 2, "gpq", style_of(TextAlign::Left));
  EXPECT_GT(ink_box(descending, WHITE).bottom, ink_box(plain, WHITE).bottom + 2);
}

}  // namespace
