// Pictures from outside: PNG and JPEG files decoded from their bytes (png_read.h, jpeg_read.h).
// Pure functions over a byte span, so they can be fuzzed; every failure is a reason, never a
// crash.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Decoded pictures larger than this many pixels are refused rather than allocated.
constexpr int64_t MAX_PICTURE_PIXELS = int64_t{1} << 26;

// 8 bits a channel, rows from the top: red, green, blue, alpha (not premultiplied).
struct RgbaPicture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

struct PictureDecoding {
  std::optional<RgbaPicture> picture;
  std::string error;  // what is wrong when there is no picture; without the file name
};

// The first bytes that tell a PNG from a JPEG: the PNG signature's length.
constexpr std::size_t PICTURE_SIGNATURE_BYTES = 8;

// What is wrong with a file that starts with `start` (its first PICTURE_SIGNATURE_BYTES,
// fewer when it is shorter): "is empty, not a picture" or "is neither a PNG nor a JPEG
// picture"; "" for a PNG or a JPEG.
std::string picture_type_problem(std::span<const uint8_t> start);

// PNG or JPEG as its first bytes say, whatever the file is called.
PictureDecoding decode_picture(std::span<const uint8_t> bytes);
