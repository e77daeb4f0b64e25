// The pictures every network takes: 32 × 32 pixels, planes red, green and blue.
#pragma once

#include <cstdint>

constexpr int32_t PICTURE_SIDE = 32;  // width and height
constexpr int32_t PICTURE_DEPTH = 3;
