// Pictures in the data tool tests: whether a part of a picture shows a record's picture
// scaled up, and whether a box of it holds ink (pixels unlike its background).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "draw/image.h"
#include "png_read.h"

// Every pixel of the 32·scale square at (left, top) is the pixel of record `record` of
// `bytes` that it scales up.
inline ::testing::AssertionResult shows_record(const Image& image, int32_t left, int32_t top,
                                               const std::vector<uint8_t>& bytes,
                                               std::size_t record, int32_t scale) {
  const uint8_t* r = bytes.data() + record * 3074;
  for (int32_t y = 0; y < 32 * scale; ++y)
    for (int32_t x = 0; x < 32 * scale; ++x) {
      const int32_t p = (y / scale) * 32 + x / scale;
      const Rgb s = colour_at(image, left + x, top + y);
      if (s[0] != r[2 + p] || s[1] != r[2 + 1024 + p] || s[2] != r[2 + 2048 + p])
        return ::testing::AssertionFailure()
               << "record " << record << " differs at (" << x << ", " << y << ")";
    }
  return ::testing::AssertionSuccess();
}

// Pixels of the box (right and bottom exclusive) that are not `background`.
inline int64_t ink_in(const Image& image, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      Rgb background) {
  int64_t ink = 0;
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x) ink += colour_at(image, x, y) != background;
  return ink;
}
