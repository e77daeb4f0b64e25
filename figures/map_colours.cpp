/*
 * Reads the outputs a network's layers still hold, by reference, so another forward pass changes
 * what these functions see.
 */
#include "figures/map_colours.h"

#include <algorithm>
#include <cmath>

const Tensor& rectified_maps(const Network& network) { return network.layers.at(1)->output; }

const Tensor& pooled_maps(const Network& network) { return network.layers.at(2)->output; }

float largest_map_value(const Network& network) {
  const Tensor& maps = rectified_maps(network);
  float largest = 0.0f;
  for (int64_t e = 0; e < element_count(maps); ++e) largest = std::max(largest, maps.data[e]);
  return largest;
}

uint8_t map_level(float value, float largest) {
  if (!(largest > 0.0f)) return 0;
  const double level = 255.0 * static_cast<double>(value) / static_cast<double>(largest);
  // Negative values end here as well; a value of 0.5 with largest 2 gives 63.75 and so 64.
  if (!(level > 0.0)) return 0;  // a NaN too
  return static_cast<uint8_t>(std::min(std::lround(level), 255L));
}
