// Convolution layer: 8 kernels of 5 × 5 × input depth, stride 1, no padding, no bias.
// Input W × H × D, output (W − 4) × (H − 4) × 8.
#pragma once

#include <vector>

#include "net/layer.h"
#include "net/output_range.h"

struct ConvLayer : Layer {
  std::vector<Tensor> kernels;  // element (i, j, z) of kernel k weighs input (x·stride + i, y·stride + j, z)
  std::vector<GradTensor> kernel_grads;  // same shapes; one GradPair per weight
  uint16_t stride;
  uint16_t window;
};

// Draws 8 × 25 × depth numbers, kernel by kernel, x outermost and z innermost.
ConvLayer make_conv_layer(int32_t width, int32_t height, int32_t depth);

OutputRange output_range(const ConvLayer& layer, int32_t x, int32_t y);

void conv_forward(ConvLayer& layer);
void conv_backward(ConvLayer& layer, const Tensor& next);
void conv_update(ConvLayer& layer);

// The literal loops: the reference every fast path must match bit for bit.
void conv_forward_ref(ConvLayer& layer);
void conv_backward_ref(ConvLayer& layer, const Tensor& next);
void conv_update_ref(ConvLayer& layer);
