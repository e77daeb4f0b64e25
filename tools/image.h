// An RGB picture the data tools draw into before encoding it as PNG, and the few drawing
// operations they share: filled boxes, training pictures scaled up, and text in the 5 × 7
// bitmap font.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/font.h"

using Rgb = std::array<uint8_t, 3>;

struct RgbImage {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows from the top, 3 bytes a pixel: red, green, blue
};

constexpr int32_t TEXT_ADVANCE = GLYPH_WIDTH + 1;  // font pixels from one character to the next

// A width × height picture, every pixel `fill`.
RgbImage make_image(int32_t width, int32_t height, Rgb fill);

// The pixel at column x, row y.
uint8_t* pixel_at(RgbImage& image, int32_t x, int32_t y);
const uint8_t* pixel_at(const RgbImage& image, int32_t x, int32_t y);

// Fills the box of width × height whose top left corner is (left, top); the parts outside
// the picture are left out.
void fill_box(RgbImage& image, int32_t left, int32_t top, int32_t width, int32_t height,
              Rgb colour);

// Draws the picture of a record (red, green, blue planes from byte 2) with its top left at
// (left, top), each picture pixel (x, y) a scale × scale block from plane byte y × 32 + x.
void draw_record_picture(RgbImage& image, int32_t left, int32_t top, const uint8_t* record,
                         int32_t scale);

// Width in pixels of `text` drawn at `scale`: TEXT_ADVANCE × scale a character, less the
// blank column after the last.
int32_t text_width(std::string_view text, int32_t scale);

// Draws `text` with its top left at (left, top), each font pixel a scale × scale block of
// `colour`; the background shows through.
void draw_text(RgbImage& image, int32_t left, int32_t top, std::string_view text, int32_t scale,
               Rgb colour);
