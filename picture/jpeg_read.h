// A JPEG file decoded from its bytes.
#pragma once

#include <cstdint>
#include <span>

#include "picture/picture_decode.h"

// A JPEG with more scans than this is refused: each scan of a progressive file is a pass over
// every coefficient, and a file may repeat its scans. Encoders write about 10.
constexpr int32_t MAX_JPEG_SCANS = 100;

// Grey, YCbCr, RGB and CMYK; alpha is 255. A file that ends early is an error.
PictureDecoding decode_jpeg(std::span<const uint8_t> bytes);
