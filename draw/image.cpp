/*
 * Keeps a picture row by row, one integer a pixel, with pixel_value and colour_of converting to
 * and from it.
 */
#include "draw/image.h"

Image make_image(int32_t width, int32_t height, Rgb fill) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                      pixel_value(fill));
  return image;
}

// {1, 2, 3} becomes 0x010203; the top byte stays 0.
uint32_t pixel_value(Rgb colour) {
  return uint32_t{colour[0]} << 16 | uint32_t{colour[1]} << 8 | uint32_t{colour[2]};
}

Rgb colour_of(uint32_t pixel) {
  return {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
          static_cast<uint8_t>(pixel)};
}

// `x` must be below the width: x = width lands on the next row.
Rgb colour_at(const Image& image, int32_t x, int32_t y) {
  return colour_of(
      image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                   static_cast<std::size_t>(x)]);
}
