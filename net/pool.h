// Max pooling over non-overlapping 2 × 2 blocks of each channel.
// Input W × H × D, output ((W − 2) / 2 + 1) × ((H − 2) / 2 + 1) × D.
#pragma once

#include <bit>

#include "net/layer.h"
#include "net/output_range.h"

struct PoolLayer : Layer {
  uint16_t stride;
  uint16_t window;
};

// The running maximum starts here, the most negative finite float, so a NaN never wins.
constexpr float POOL_START = std::bit_cast<float>(0xFF7FFFFFu);

PoolLayer make_pool_layer(int32_t width, int32_t height, int32_t depth);

OutputRange output_range(const PoolLayer& layer, int32_t x, int32_t y);

void pool_forward(PoolLayer& layer);
void pool_backward(PoolLayer& layer, const Tensor& next);

void pool_forward_ref(PoolLayer& layer);
void pool_backward_ref(PoolLayer& layer, const Tensor& next);
