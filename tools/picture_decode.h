// Pictures from outside: PNG and JPEG files decoded from their bytes. Pure functions over a
// byte span, so they can be fuzzed; every failure is a reason, never a crash.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Decoded pictures larger than this many pixels are refused rather than allocated.
constexpr int64_t MAX_PICTURE_PIXELS = int64_t{1} << 26;

// A JPEG with more scans than this is refused: each scan of a progressive file is a pass over
// every coefficient, and a file may repeat its scans. Encoders write about 10.
constexpr int32_t MAX_JPEG_SCANS = 100;

// A PNG whose image data inflates to more than this many bytes beyond what its rows take is
// refused, before libpng inflates it all to find its end.
constexpr uint64_t MAX_PNG_DATA_PAST_ROWS = uint64_t{1} << 16;

// 8 bits a channel, rows from the top: red, green, blue, alpha (not premultiplied).
struct RgbaPicture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

struct PictureDecoding {
  std::optional<RgbaPicture> picture;
  std::string error;  // what is wrong when there is no picture; without the file name
};

// Any bit depth and colour type: grey, palette, 16-bit, with or without transparency.
PictureDecoding decode_png(std::span<const uint8_t> bytes);

// Grey, YCbCr, RGB and CMYK; alpha is 255. A file that ends early is an error.
PictureDecoding decode_jpeg(std::span<const uint8_t> bytes);

// PNG or JPEG as its first bytes say, whatever the file is called.
PictureDecoding decode_picture(std::span<const uint8_t> bytes);
