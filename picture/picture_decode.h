// Pictures from outside: PNG and JPEG files decoded from their bytes (png_read.h, jpeg_read.h).
// Pure functions over a byte span, so they can be fuzzed; every failure is a reason, never a
// crash.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "picture/picture_header.h"

// 8 bits a channel, rows from the top: red, green, blue, alpha (not premultiplied).
struct RgbaPicture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

struct PictureDecoding {
  std::optional<RgbaPicture> picture;
  std::string error;  // what is wrong when there is no picture; without the file name
};

// PNG or JPEG as its first bytes say, whatever the file is called.
PictureDecoding decode_picture(std::span<const uint8_t> bytes);
