#include "tools/synth_picture.h"

#include <algorithm>
#include <cstdlib>

#include "dataset/training_file.h"

namespace {

enum class Shape : int32_t { Disc, Square, Ring, Plus, Triangle, Diamond };
constexpr int32_t SHAPE_COUNT = 6;

enum class Texture : int32_t { Plain, Rows, Columns, Checks };
constexpr int32_t TEXTURE_COUNT = 4;

// The side of the picture that carries the band.
enum class Side : int32_t { Top, Bottom, Left, Right };
constexpr int32_t SIDE_COUNT = 4;
constexpr int32_t BAND_WIDTH = 6;

constexpr int32_t LEVELS[3] = {40, 140, 230};
constexpr int32_t PALETTE_SIZE = 27;

struct Colour {
  int32_t red, green, blue;
};

// Colour k of the 27 that take each channel from LEVELS: any two differ by at least 90 in
// some channel.
Colour palette(int32_t k) { return {LEVELS[k / 9], LEVELS[(k / 3) % 3], LEVELS[k % 3]}; }

// Coarse class c's background is palette colour 4c mod 27 (distinct for c < 27), its band
// 13 further on; fine position f's foreground is 5 + 5f further on, never the background
// and distinct per f.
int32_t background_index(int32_t coarse) { return coarse * 4 % PALETTE_SIZE; }
int32_t band_index(int32_t coarse) { return (background_index(coarse) + 13) % PALETTE_SIZE; }
int32_t foreground_index(int32_t coarse, int32_t fine) {
  return (background_index(coarse) + 5 + 5 * fine) % PALETTE_SIZE;
}

// Whether offset (dx, dy) from the centre lies in the shape of size r.
bool inside(Shape shape, int32_t dx, int32_t dy, int32_t r) {
  const int32_t ax = std::abs(dx), ay = std::abs(dy), d2 = dx * dx + dy * dy;
  switch (shape) {
    case Shape::Disc:
      return d2 <= r * r;
    case Shape::Square:
      return std::max(ax, ay) * 5 <= r * 4;
    case Shape::Ring:
      return d2 <= r * r && d2 * 25 >= r * r * 9;
    case Shape::Plus:
      return (ax * 3 <= r && ay <= r) || (ay * 3 <= r && ax <= r);
    case Shape::Triangle:
      return dy >= -r && dy <= r && 2 * ax <= dy + r;
    case Shape::Diamond:
      return ax + ay <= r;
  }
  return false;
}

// +amplitude or −amplitude by the texture's pattern at (x, y), with the given period and
// phase; 0 for a plain background.
int32_t texture_at(Texture texture, int32_t x, int32_t y, int32_t period, int32_t phase,
                   int32_t amplitude) {
  const int32_t half = period / 2;
  switch (texture) {
    case Texture::Plain:
      return 0;
    case Texture::Rows:
      return (y + phase) % period < half ? amplitude : -amplitude;
    case Texture::Columns:
      return (x + phase) % period < half ? amplitude : -amplitude;
    case Texture::Checks:
      return (((x + phase) / half) + (y / half)) % 2 == 0 ? amplitude : -amplitude;
  }
  return 0;
}

// Whether (x, y) lies in the band of BAND_WIDTH rows or columns along `side`.
bool in_band(Side side, int32_t x, int32_t y) {
  switch (side) {
    case Side::Top:
      return y < BAND_WIDTH;
    case Side::Bottom:
      return y >= PICTURE_SIDE - BAND_WIDTH;
    case Side::Left:
      return x < BAND_WIDTH;
    case Side::Right:
      return x >= PICTURE_SIDE - BAND_WIDTH;
  }
  return false;
}

Colour tinted(Colour base, SynthRandom& random, int32_t spread) {
  return {base.red + synth_between(random, -spread, spread),
          base.green + synth_between(random, -spread, spread),
          base.blue + synth_between(random, -spread, spread)};
}

uint8_t clamped(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

// Pixel (x, y) of plane z is byte z × 1024 + y × 32 + x: the shape's colour inside the shape,
// else the band's colour inside the band, else the background colour plus its texture; then
// noise in −18..18 on every byte. The draws per picture, in order: centre, size, the
// background, band and shape tints, the texture phase, then the noise pixel by pixel.
void draw_synth_picture(int32_t coarse, int32_t fine, SynthRandom& random, uint8_t* planes) {
  const Shape shape = static_cast<Shape>((coarse + fine) % SHAPE_COUNT);
  const Texture texture = static_cast<Texture>(coarse % TEXTURE_COUNT);
  const int32_t period = 4 + 2 * ((coarse / TEXTURE_COUNT) % 3);
  const Side side = static_cast<Side>((coarse / TEXTURE_COUNT) % SIDE_COUNT);

  const int32_t cx = 16 + synth_between(random, -5, 5);
  const int32_t cy = 16 + synth_between(random, -5, 5);
  const int32_t r = synth_between(random, 7, 11);
  const Colour back = tinted(palette(background_index(coarse)), random, 20);
  const Colour band = tinted(palette(band_index(coarse)), random, 20);
  const Colour front = tinted(palette(foreground_index(coarse, fine)), random, 20);
  const int32_t phase = synth_between(random, 0, period - 1);

  for (int32_t y = 0; y < PICTURE_SIDE; ++y)
    for (int32_t x = 0; x < PICTURE_SIDE; ++x) {
      const bool in_shape = inside(shape, x - cx, y - cy, r);
      const bool banded = !in_shape && in_band(side, x, y);
      const int32_t shade = in_shape || banded ? 0 : texture_at(texture, x, y, period, phase, 35);
      const Colour c = in_shape ? front : banded ? band : back;
      const int32_t p = y * PICTURE_SIDE + x;
      planes[p] = clamped(c.red + shade + synth_between(random, -18, 18));
      planes[PLANE_BYTES + p] = clamped(c.green + shade + synth_between(random, -18, 18));
      planes[2 * PLANE_BYTES + p] = clamped(c.blue + shade + synth_between(random, -18, 18));
    }
}
