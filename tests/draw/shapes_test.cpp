#include "draw/shapes.h"

#include <gtest/gtest.h>

#include "draw/image_drawing.h"
#include "ink_box.h"

namespace {

constexpr Rgb GREY = {90, 90, 90};
constexpr Rgb RED = {200, 10, 20};

TEST(Image, PixelsPackRedGreenBlue) {
  const Image image = make_image(3, 2, {1, 2, 3});
  EXPECT_EQ(image.pixels, std::vector<uint32_t>(6, 0x00010203u));
  EXPECT_EQ(colour_of(pixel_value({250, 128, 7})), (Rgb{250, 128, 7}));
}

// Whole-number boxes cover whole pixels in exactly the colour asked for, clipped to the
// picture.
TEST(FillBox, CoversExactlyItsPixelsInsideThePicture) {
  struct Case {
    double left, top, width, height;
    int32_t x0, y0, x1, y1;  // the pixels expected red, right and bottom exclusive
  };
  const Case cases[] = {
      {1, 1, 3, 2, 1, 1, 4, 3}, {4, -1, 5, 3, 4, 0, 6, 2}, {0, 0, 6, 4, 0, 0, 6, 4}};
  for (const Case& c : cases) {
    Image image = make_image(6, 4, GREY);
    fill_box(draw_into(image).get(), c.left, c.top, c.width, c.height, RED);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 6; ++x) {
        const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        EXPECT_EQ(colour_at(image, x, y), inside ? RED : GREY) << c.left << ": " << x << "," << y;
      }
  }
}

TEST(OutlineBox, BandsJustInsideTheEdge) {
  Image image = make_image(10, 8, GREY);
  outline_box(draw_into(image).get(), 1, 1, 8, 6, 2, RED);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      const bool in_box = x >= 1 && x < 9 && y >= 1 && y < 7;
      const bool in_hole = x >= 3 && x < 7 && y >= 3 && y < 5;
      EXPECT_EQ(colour_at(image, x, y), in_box && !in_hole ? RED : GREY) << x << "," << y;
    }
}

// A two-pixel line on a pixel boundary covers the two rows beside it, solid between its
// ends; a single point draws nothing.
TEST(DrawPolyline, StrokesBetweenThePoints) {
  Image image = make_image(40, 20, WHITE);
  draw_polyline(draw_into(image).get(), {{5, 10}, {20, 10}, {35, 10}}, 2, RED);
  for (int32_t x = 6; x < 34; ++x) {
    EXPECT_EQ(colour_at(image, x, 9), RED) << x;
    EXPECT_EQ(colour_at(image, x, 10), RED) << x;
  }
  const InkBox box = ink_box(image, WHITE);
  EXPECT_EQ(box.top, 9);
  EXPECT_EQ(box.bottom, 11);
  EXPECT_GE(box.left, 4);
  EXPECT_LE(box.right, 36);

  Image untouched = make_image(10, 10, WHITE);
  draw_polyline(draw_into(untouched).get(), {{5, 5}}, 2, RED);
  EXPECT_EQ(ink_box(untouched, WHITE).pixels, 0);
}

}  // namespace
