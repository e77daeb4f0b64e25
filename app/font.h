// A 5 × 7 bitmap font for printable ASCII, for the screens that draw their own text.
#pragma once

#include <array>
#include <cstdint>

constexpr int32_t GLYPH_WIDTH = 5;
constexpr int32_t GLYPH_HEIGHT = 7;
constexpr char FIRST_GLYPH = ' ';
constexpr char LAST_GLYPH = '~';

// Row r from the top; bit 4 is the leftmost column, bit 0 the rightmost.
struct Glyph {
  std::array<uint8_t, GLYPH_HEIGHT> rows;
};

// The glyph of `c`; '?' for a character outside ' ' .. '~'.
const Glyph& glyph_of(char c);
