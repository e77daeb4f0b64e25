// A decoded picture made into the canvas: transparency over white, then 32 × 32.
#pragma once

#include "dataset/canvas.h"
#include "picture/picture_decode.h"

// The picture over a white background, scaled to 32 × 32 along each axis on its own: area
// averaging where it shrinks, bilinear interpolation (pixel centres aligned) where it
// grows, and an axis of 32 pixels taken as it is. The result is what Tab would leave: a
// cleared canvas with blue, green and red in bytes 0..2 of each pixel.
void picture_to_canvas(const RgbaPicture& picture, Canvas& canvas);
