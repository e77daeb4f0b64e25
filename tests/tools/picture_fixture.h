// Pictures in the data tool tests: PNG files read back through libpng's simplified
// interface, and whether a part of a picture shows a record's picture scaled up.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/image.h"

// Any PNG, decoded by libpng into 8-bit RGB.
inline RgbImage read_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.string().c_str()))
    throw std::runtime_error(std::string("cannot read PNG: ") + image.message);
  image.format = PNG_FORMAT_RGB;
  RgbImage picture;
  picture.width = static_cast<int32_t>(image.width);
  picture.height = static_cast<int32_t>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr))
    throw std::runtime_error(std::string("cannot decode PNG: ") + image.message);
  return picture;
}

// Every pixel of the 32·scale square at (left, top) is the pixel of record `record` of
// `bytes` that it scales up.
inline ::testing::AssertionResult shows_record(const RgbImage& image, int32_t left, int32_t top,
                                               const std::vector<uint8_t>& bytes,
                                               std::size_t record, int32_t scale) {
  const uint8_t* r = bytes.data() + record * 3074;
  for (int32_t y = 0; y < 32 * scale; ++y)
    for (int32_t x = 0; x < 32 * scale; ++x) {
      const int32_t p = (y / scale) * 32 + x / scale;
      const uint8_t* s = pixel_at(image, left + x, top + y);
      if (s[0] != r[2 + p] || s[1] != r[2 + 1024 + p] || s[2] != r[2 + 2048 + p])
        return ::testing::AssertionFailure()
               << "record " << record << " differs at (" << x << ", " << y << ")";
    }
  return ::testing::AssertionSuccess();
}
