// The data's two levels of labels and the networks that tell them apart: 20 coarse classes
// of 5 fine classes each; network c < 20 tells apart the fine classes of coarse class c, and
// network 20, the coarse network, the coarse classes.
#pragma once

#include <cstdint>

constexpr int32_t COARSE_CLASSES = 20;  // coarse labels 0..19
constexpr int32_t FINE_PER_COARSE = 5;  // fine positions 0..4 within a coarse class

constexpr int32_t COARSE_NETWORK = COARSE_CLASSES;  // one past the last fine network
constexpr int32_t NETWORK_COUNT = COARSE_NETWORK + 1;

// The outputs of network `index`, one per class it tells apart.
constexpr int32_t network_outputs(int32_t index) {
  return index == COARSE_NETWORK ? COARSE_CLASSES : FINE_PER_COARSE;
}
