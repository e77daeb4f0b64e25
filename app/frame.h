// A client area drawn in memory, for the screens that paint it themselves: the canvas
// stretched nearest-neighbour and the status text in the built-in font.
#pragma once

#include <cstdint>
#include <vector>

#include "app/app_state.h"
#include "dataset/canvas.h"

// Pixel (x, y) is pixels[y × width + x], 0x00RRGGBB.
struct Frame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

constexpr uint32_t WHITE_PIXEL = 0x00FFFFFF;
constexpr uint32_t BLACK_PIXEL = 0x00000000;
constexpr int32_t TEXT_ADVANCE = 6;      // glyph width plus one column of space
constexpr int32_t TEXT_LINE_HEIGHT = 9;  // glyph height plus one row above and below

Frame make_frame(int32_t width, int32_t height);

// Frame pixel (x, y) for x < dest_width, y < dest_height (and inside the frame) takes
// canvas pixel (x × bitmap_width / dest_width, y × bitmap_height / dest_height), rounded
// down, as StretchBlt does when it enlarges; the canvas's fourth byte is not shown.
void stretch_canvas(Frame& frame, const Canvas& canvas, int32_t bitmap_width,
                    int32_t bitmap_height, int32_t dest_width, int32_t dest_height);

// One line of text from the top left of `rect`, clipped to it and to the frame: every
// character a TEXT_ADVANCE × TEXT_LINE_HEIGHT cell, white with the glyph in black, as an
// opaque DrawTextA paints it.
void draw_text(Frame& frame, const char* text, const Rect& rect);
