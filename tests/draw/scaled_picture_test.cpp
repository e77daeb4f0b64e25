#include "draw/scaled_picture.h"

#include <gtest/gtest.h>

#include "draw/image_drawing.h"

namespace {

constexpr Rgb GREY = {90, 90, 90};

// Pixel (x, y) of the source is (x, y, x + y) in red, green, blue.
Image coordinate_picture(int32_t width, int32_t height) {
  Image picture = make_image(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      picture.pixels[static_cast<std::size_t>(y * width + x)] = pixel_value(
          {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y)});
  return picture;
}

// Every destination pixel is exactly its source pixel, with no blend at the block edges
// and nothing outside the enlarged picture.
TEST(DrawScaled, EachPixelASharpSquare) {
  struct Case {
    int32_t width, height, left, top, scale;
  };
  for (const Case& c : {Case{32, 32, 5, 7, 3}, Case{5, 5, 0, 0, 8}, Case{7, 3, 11, 2, 1}}) {
    const Image picture = coordinate_picture(c.width, c.height);
    Image image = make_image(c.left + c.width * c.scale + 4, c.top + c.height * c.scale + 4, GREY);
    draw_scaled(draw_into(image).get(), picture, c.left, c.top, c.scale);
    for (int32_t y = 0; y < image.height; ++y)
      for (int32_t x = 0; x < image.width; ++x) {
        const int32_t px = x - c.left, py = y - c.top;
        const bool inside = px >= 0 && py >= 0 && px < c.width * c.scale && py < c.height * c.scale;
        const Rgb want = inside ? colour_at(picture, px / c.scale, py / c.scale) : GREY;
        ASSERT_EQ(colour_at(image, x, y), want) << "scale " << c.scale << " at " << x << "," << y;
      }
  }
}

}  // namespace
