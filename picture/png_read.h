// A PNG file decoded from its bytes.
#pragma once

#include <cstdint>
#include <span>

#include "picture/picture_decode.h"

// Any bit depth and colour type: grey, palette, 16-bit, with or without transparency.
PictureDecoding decode_png(std::span<const uint8_t> bytes);
