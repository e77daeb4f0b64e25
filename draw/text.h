// One line of text in DejaVu Sans, drawn by cairo's FreeType backend with fixed rendering
// options (grey antialiasing, slight hinting, whole-pixel metrics), so an image in memory
// and a window surface show the same glyphs whatever the machine's font settings.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string_view>

#include "draw/image.h"

enum class TextAlign { Left, Centre, Right };

struct TextStyle {
  double size = 13.0;  // the em size, in pixels
  Rgb colour = BLACK;
  TextAlign align = TextAlign::Left;  // which part of the line sits at the anchor
  bool upward = false;                // turned a quarter anticlockwise, reading from the bottom up
};

inline constexpr const char* TEXT_FONT = "DejaVu Sans";

// Finds the font through fontconfig, once per process; throws std::runtime_error naming
// the font and the package that has it when there is none. Every routine below calls it.
void check_text_font();

// Height of the line box, the font's ascent plus descent, in whole pixels.
int32_t text_line_height(double size);

// Advance of `text` (UTF-8) from its start to where a next character would go, in whole
// pixels.
int32_t text_width(std::string_view text, double size);

// Draws `text`. Level text: the line box's top is at y and the anchor at x. Upward text:
// the line box's left edge (the glyphs' tops) is at x and the anchor at y, "Left" meaning
// the text starts there and runs up.
void draw_text(cairo_t* cr, double x, double y, std::string_view text, const TextStyle& style);
