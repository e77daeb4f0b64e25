// The one picture type of the program and the data tools: pixels in memory, in the layout
// cairo draws into (its RGB24 format), so drawing needs no copy.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

using Rgb = std::array<uint8_t, 3>;  // red, green, blue

constexpr Rgb WHITE = {255, 255, 255};
constexpr Rgb BLACK = {0, 0, 0};

// Pixel (x, y) is pixels[y × width + x], 0x00RRGGBB, rows from the top.
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// A width × height picture, every pixel `fill`.
Image make_image(int32_t width, int32_t height, Rgb fill = WHITE);

uint32_t pixel_value(Rgb colour);
Rgb colour_of(uint32_t pixel);

// The colour of pixel (x, y), which must lie inside the picture.
Rgb colour_at(const Image& image, int32_t x, int32_t y);
