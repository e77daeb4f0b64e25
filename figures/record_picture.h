// The picture of a training record, for the data tools' sheets.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "draw/image.h"

// The 32 × 32 picture of a record: pixel (x, y) from byte y × 32 + x of the red, green and
// blue planes that follow the two labels.
Image record_picture(const uint8_t* record);

// That picture with its top left at (left, top), each pixel a scale × scale square.
void draw_record_picture(cairo_t* cr, double left, double top, const uint8_t* record,
                         int32_t scale);
