// The feature maps of a network's last forward pass, as maps.png and the page show them:
// its convolution's 8 maps after the rectifier (28 × 28) and after the pooling (14 × 14),
// each value a grey from black for 0 to white for the largest rectified value of that pass.
#pragma once

#include <cstdint>

#include "net/layer.h"
#include "net/tensor.h"

// The rectifier's and the pooling's outputs of the last forward pass; the network must be
// built (conv, rectifier, pooling, fully connected).
const Tensor& rectified_maps(const Network& network);
const Tensor& pooled_maps(const Network& network);

// The largest value of the rectified maps, which the pooled ones cannot exceed; 0 when none
// is positive.
float largest_map_value(const Network& network);

// The grey of a map value: 255 × value / largest, rounded, in 0..255; 0 when `largest` is
// not positive.
uint8_t map_level(float value, float largest);
