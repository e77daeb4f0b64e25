// A PNG file decoded from its bytes.
#pragma once

#include <cstdint>
#include <span>

#include "picture/picture_decode.h"

// A PNG whose image data inflates to more than this many bytes beyond what its rows take is
// refused, before libpng inflates it all to find its end; one whose data inflates to fewer
// bytes than its rows take, before the picture's memory is taken.
constexpr uint64_t MAX_PNG_DATA_PAST_ROWS = uint64_t{1} << 16;

// Any bit depth and colour type: grey, palette, 16-bit, with or without transparency.
PictureDecoding decode_png(std::span<const uint8_t> bytes);
