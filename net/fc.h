// Fully connected layer with logistic outputs and no bias: I = W × H × D inputs, O outputs.
// Weight w(m, n) from input m to output n is element (m, n, 0) of `weights`, index n × I + m.
#pragma once

#include <bit>
#include <vector>

#include "net/layer.h"

struct FcLayer : Layer {
  std::vector<float> pre_activation;  // O weighted sums of the latest forward pass
  Tensor weights;                     // I × O × 1
  std::vector<GradPair> unit_grads;   // one pair per output, shared by its I weights
};

// Initial weights lie in [0, FC_INIT_SPAN / I].
constexpr float FC_INIT_SPAN = std::bit_cast<float>(0x400C9F41u);  // 2.19722

// Draws I × O numbers, output by output.
FcLayer make_fc_layer(int32_t width, int32_t height, int32_t depth, int32_t outputs);

// 1 / (e + 1) with e = exp(−sum) evaluated in double and rounded to single.
float fc_sigmoid(float sum);

void fc_forward(FcLayer& layer);
void fc_backward(FcLayer& layer, const Tensor& next);
void fc_update(FcLayer& layer);

void fc_forward_ref(FcLayer& layer);
void fc_backward_ref(FcLayer& layer, const Tensor& next);
void fc_update_ref(FcLayer& layer);
