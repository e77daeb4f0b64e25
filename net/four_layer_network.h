// The network every classifier stage uses: a 5 × 5 convolution with 8 kernels, a rectifier,
// 2 × 2 max pooling and a fully connected layer with sigmoid outputs.
#pragma once

#include <cstdint>

#include "net/layer.h"

// Appends the four layers, for an input of width × height × depth, to an empty network.
// Draws the convolution's, then the fully connected layer's initial weights.
void append_four_layers(Network& network, int32_t width, int32_t height, int32_t depth,
                        int32_t outputs);
