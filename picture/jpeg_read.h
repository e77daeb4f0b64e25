// A JPEG file decoded from its bytes.
#pragma once

#include <cstdint>
#include <span>

#include "picture/picture_decode.h"

// A JPEG with more scans than this is refused: each scan of a progressive file is a pass over
// every coefficient, and a file may repeat its scans. Encoders write about 10.
constexpr int32_t MAX_JPEG_SCANS = 100;

// The most memory libjpeg may take for one file: what the largest picture's pixels take,
// 256 MiB. A progressive file holds every coefficient until its last scan, 128 bytes per
// 8 x 8 block of each component: a picture of MAX_PICTURE_PIXELS in YCbCr with its colour
// halved each way (as encoders write) takes 192 MiB of them, one with none halved 384 MiB.
constexpr int64_t MAX_JPEG_MEMORY = MAX_PICTURE_PIXELS * 4;

// Grey, YCbCr, RGB and CMYK; alpha is 255. A file whose data ends early is an error.
PictureDecoding decode_jpeg(std::span<const uint8_t> bytes);
