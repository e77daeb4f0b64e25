/*
 * Puts weights on one colour scale for the whole network, so that squares of different kernels can
 * be compared.
 */
#include "figures/kernel_colours.h"

#include <algorithm>
#include <cmath>

#include "net/conv.h"

uint8_t kernel_channel(float weight, float largest) {
  // Written as a negation so that a NaN scale gives mid grey too.
  if (!(largest > 0.0f)) return 128;
  // A weight of −largest gives 0, +largest gives 255, and 0 gives 127.5, which lround takes up to
  // 128.
  const double value = 127.5 + 127.5 * static_cast<double>(weight) / static_cast<double>(largest);
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

float largest_kernel_weight(const Network& network) {
  if (network.layers.empty() || network.layers.front()->kind != LayerKind::Conv) return 0.0f;
  const ConvLayer& conv = static_cast<const ConvLayer&>(*network.layers.front());
  float largest = 0.0f;
  for (const Tensor& kernel : conv.kernels)
    for (int64_t e = 0; e < kernel.data.size(); ++e)
      largest = std::max(largest, std::fabs(kernel.data[e]));
  return largest;
}

std::array<uint8_t, 3> kernel_colour(const Tensor& kernel, int32_t i, int32_t j, float largest) {
  std::array<uint8_t, 3> colour{128, 128, 128};
  for (int32_t z = 0; z < std::min(kernel.depth, 3); ++z)
    colour[static_cast<std::size_t>(z)] = kernel_channel(at(kernel, i, j, z), largest);
  return colour;
}
