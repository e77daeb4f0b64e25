#include "net/output_range.h"

#include <cmath>

namespace {

// First output index whose window covers input index `at`, clamped to 0..size - 1.
int32_t first_covering(uint16_t stride, uint16_t window, int32_t size, int32_t at) {
  const float a = ((static_cast<float>(at) - static_cast<float>(window)) + 1.0f) /
                  static_cast<float>(stride);
  if (a <= 0.0f) return 0;
  if (a >= static_cast<float>(size - 1)) return size - 1;
  return static_cast<int32_t>(static_cast<float>(std::ceil(static_cast<double>(a))));
}

// Last output index whose window covers input index `at`, clamped to 0..size - 1.
int32_t last_covering(uint16_t stride, int32_t size, int32_t at) {
  const float b = static_cast<float>(at) / static_cast<float>(stride);
  if (b <= 0.0f) return 0;
  if (b >= static_cast<float>(size - 1)) return size - 1;
  return static_cast<int32_t>(static_cast<float>(std::floor(static_cast<double>(b))));
}

}  // namespace

OutputRange output_range(uint16_t stride, uint16_t window, int32_t width, int32_t height,
                         int32_t depth, int32_t x, int32_t y) {
  return OutputRange{first_covering(stride, window, width, x),
                     first_covering(stride, window, height, y),
                     0,
                     last_covering(stride, width, x),
                     last_covering(stride, height, y),
                     depth - 1};
}
