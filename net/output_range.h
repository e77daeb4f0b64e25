// The inclusive box of output positions whose window covers one input position; the
// backward passes of convolution and pooling walk it.
#pragma once

#include <cstdint>

struct OutputRange {
  int32_t x0, y0, z0, x1, y1, z1;
};

// For a layer with this stride and window whose output is width × height × depth.
// Evaluated in single precision with a double-precision ceiling and floor, as the
// layers' index arithmetic was defined.
OutputRange output_range(uint16_t stride, uint16_t window, int32_t width, int32_t height,
                         int32_t depth, int32_t x, int32_t y);
