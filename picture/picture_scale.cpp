#include "picture/picture_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Output pixel i of an axis is the sum of weight × source pixel over its taps.
struct Tap {
  int32_t source;
  double weight;
};

// Shrinking n > 32 pixels: output i averages the source interval [i n / 32, (i + 1) n / 32),
// each source pixel weighted by how much of it lies inside, in exact 1/32 units. Growing
// n < 32: output i samples position (i + ½) n / 32 − ½, clamped to the picture, between
// its two neighbours.
std::vector<std::vector<Tap>> axis_taps(int32_t n) {
  std::vector<std::vector<Tap>> taps(CANVAS_SIDE);
  for (int32_t i = 0; i < CANVAS_SIDE; ++i) {
    if (n == CANVAS_SIDE) {
      taps[i] = {{i, 1.0}};
    } else if (n > CANVAS_SIDE) {
      const int64_t begin = int64_t{i} * n, end = int64_t{i + 1} * n;  // in 1/32 pixels
      for (int64_t s = begin / CANVAS_SIDE; s * CANVAS_SIDE < end; ++s) {
        const int64_t overlap =
            std::min(end, (s + 1) * CANVAS_SIDE) - std::max(begin, s * CANVAS_SIDE);
        taps[i].push_back({static_cast<int32_t>(s), static_cast<double>(overlap) / n});
      }
    } else {
      const double at = std::clamp((i + 0.5) * n / CANVAS_SIDE - 0.5, 0.0, double(n - 1));
      const int32_t left = static_cast<int32_t>(at);
      const int32_t right = std::min(left + 1, n - 1);
      const double t = at - left;
      taps[i] = {{left, 1.0 - t}, {right, t}};
    }
  }
  return taps;
}

uint8_t to_byte(double value) {
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// Channel c of source pixel p over white, in integers: what the picture shows on a blank
// canvas before any scaling.
double over_white(const RgbaPicture& picture, std::size_t p, int c) {
  const uint32_t value = picture.rgba[4 * p + c], alpha = picture.rgba[4 * p + 3];
  if (alpha == 255) return value;  // what the formula gives, without the division
  return static_cast<double>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace

// Rows first (each source row to 32 columns), then columns, in double; only the 32-wide
// intermediate is held.
void picture_to_canvas(const RgbaPicture& picture, Canvas& canvas) {
  const int32_t w = picture.width, h = picture.height;
  const std::vector<std::vector<Tap>> across = axis_taps(w), down = axis_taps(h);
  std::vector<double> rows(std::size_t(CANVAS_SIDE) * h * 3, 0.0);  // 32 wide, h high
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < CANVAS_SIDE; ++x)
      for (const Tap& tap : across[x])
        for (int c = 0; c < 3; ++c)
          rows[(std::size_t(y) * CANVAS_SIDE + x) * 3 + c] +=
              tap.weight * over_white(picture, std::size_t(y) * w + tap.source, c);
  clear_canvas(canvas);
  for (int32_t y = 0; y < CANVAS_SIDE; ++y)
    for (int32_t x = 0; x < CANVAS_SIDE; ++x) {
      double rgb[3] = {0.0, 0.0, 0.0};
      for (const Tap& tap : down[y])
        for (int c = 0; c < 3; ++c)
          rgb[c] += tap.weight * rows[(std::size_t(tap.source) * CANVAS_SIDE + x) * 3 + c];
      const int32_t p = y * CANVAS_SIDE + x;
      canvas.bytes[4 * p + 0] = to_byte(rgb[2]);
      canvas.bytes[4 * p + 1] = to_byte(rgb[1]);
      canvas.bytes[4 * p + 2] = to_byte(rgb[0]);
    }
}
