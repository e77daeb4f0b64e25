// A JPEG file decoded from its bytes.
#pragma once

#include <cstdint>
#include <span>

#include "picture/picture_decode.h"

// Grey, YCbCr, RGB and CMYK; alpha is 255. A file that ends early is an error.
PictureDecoding decode_jpeg(std::span<const uint8_t> bytes);
