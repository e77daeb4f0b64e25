// The client area as the Linux screens paint it: the canvas stretched nearest-neighbour
// into memory, and the status text drawn through cairo, so the headless picture and the
// X11 window show the same glyphs.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "app/app_state.h"
#include "dataset/canvas.h"
#include "draw/image.h"

constexpr double STATUS_TEXT_SIZE = 12.0;  // pixels to the em, about the Windows system font

// Frame pixel (x, y) for x < dest_width, y < dest_height (and inside the frame) takes
// canvas pixel (x × bitmap_width / dest_width, y × bitmap_height / dest_height), rounded
// down, as StretchBlt does when it enlarges; the canvas's fourth byte is not shown.
void stretch_canvas(Image& frame, const Canvas& canvas, int32_t bitmap_width, int32_t bitmap_height,
                    int32_t dest_width, int32_t dest_height);

// The box an opaque DrawTextA of one line fills: from the top left of `rect`, the text's
// width by one line, clipped to `rect`.
Rect status_text_box(const char* text, const Rect& rect);

// Black text on that box filled white, clipped to `rect`.
void draw_status_text(cairo_t* cr, const char* text, const Rect& rect);
