// A picture drawn enlarged with every pixel a sharp square, as the pictures and kernels
// are shown: nearest neighbour, no smoothing.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "draw/image.h"

// Picture pixel (x, y) becomes the scale × scale square at (left + x·scale, top + y·scale).
void draw_scaled(cairo_t* cr, const Image& picture, double left, double top, int32_t scale);
