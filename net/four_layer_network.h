// The network every classifier stage uses: a 5 × 5 convolution with 8 kernels, a rectifier,
// 2 × 2 max pooling and a fully connected layer with sigmoid outputs.
#pragma once

#include <cstdint>

#include "net/conv.h"
#include "net/layer.h"
#include "net/picture_shape.h"
#include "net/pool.h"

// What a picture is after the convolution (28 × 28 × 8) and after the pooling (14 × 14 × 8),
// the fully connected layer's input.
constexpr int32_t CONVOLVED_SIDE = (PICTURE_SIDE - CONV_WINDOW) / CONV_STRIDE + 1;
constexpr int32_t POOLED_SIDE = (CONVOLVED_SIDE - POOL_WINDOW) / POOL_STRIDE + 1;
constexpr int32_t POOLED_VALUES = POOLED_SIDE * POOLED_SIDE * CONV_KERNELS;

// Appends the four layers, for an input of width × height × depth, to an empty network.
// Draws the convolution's, then the fully connected layer's initial weights.
void append_four_layers(Network& network, int32_t width, int32_t height, int32_t depth,
                        int32_t outputs);
