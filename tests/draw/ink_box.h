// Where drawing left its mark: the smallest box holding every pixel that is not the
// background.
#pragma once

#include <algorithm>
#include <cstdint>

#include "draw/image.h"

struct InkBox {
  int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // right, bottom exclusive
  int64_t pixels = 0;
};

inline InkBox ink_box(const Image& image, Rgb background) {
  InkBox box;
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) {
      if (colour_at(image, x, y) == background) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
      ++box.pixels;
    }
  return box;
}
