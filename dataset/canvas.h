// The picture shown in the window and classified: 32 × 32 pixels, rows from the top, each
// row from the left; 4 bytes a pixel: blue, green, red, and a fourth byte only clearing writes.
#pragma once

#include <array>
#include <cstdint>

#include "net/picture_shape.h"

constexpr int32_t CANVAS_SIDE = PICTURE_SIDE;
constexpr int32_t CANVAS_BYTES = CANVAS_SIDE * CANVAS_SIDE * 4;

struct Canvas {
  std::array<uint8_t, CANVAS_BYTES> bytes;
};

// Every byte 255: white.
void clear_canvas(Canvas& canvas);
