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

  // Fast-path scratch, rewritten by every fast forward pass: w(m, n) at m × lanes + n, with
  // lanes = O rounded up to whole blocks of FAST_LANES; the lanes from O on hold 0.
  Tensor weights_by_input;
};

// Initial weights lie in [0, FC_INIT_SPAN / I].
constexpr float FC_INIT_SPAN = std::bit_cast<float>(0x400C9F41u);  // 2.19722

// Draws I × O numbers, output by output.
FcLayer make_fc_layer(int32_t width, int32_t height, int32_t depth, int32_t outputs);

// 1 / (e + 1) with e = exp(−sum) evaluated in double and rounded to single.
float fc_sigmoid(float sum);

// delta[n] = ((1 − s) × s) × next[n], s the sigmoid recomputed from pre_activation[n]; the
// first step of every fast backward pass.
void fc_unit_deltas(FcLayer& layer, const Tensor& next);

// weights_by_input(n, m) = w(m, n), lanes padded past the outputs: the portable and SIMD128
// forward passes read the weights input by input.
void fc_transpose_weights(FcLayer& layer);

void fc_forward(FcLayer& layer);
void fc_backward(FcLayer& layer, const Tensor& next);
void fc_update(FcLayer& layer);
// fc_backward then fc_update, with the bits of the two; the AVX2 path reads each weight once
// for both: its old value for the input gradient, then its new value written back.
void fc_backward_update(FcLayer& layer, const Tensor& next);

// The literal loops: the reference every fast path must match bit for bit.
void fc_forward_ref(FcLayer& layer);
void fc_backward_ref(FcLayer& layer, const Tensor& next);
void fc_update_ref(FcLayer& layer);

// Plain C++ fast paths, for any processor.
void fc_forward_portable(FcLayer& layer);
void fc_backward_portable(FcLayer& layer, const Tensor& next);
void fc_update_portable(FcLayer& layer);

// AVX2 fast paths; only for processors that have it.
void fc_forward_avx2(FcLayer& layer);
void fc_backward_avx2(FcLayer& layer, const Tensor& next);
void fc_update_avx2(FcLayer& layer);
void fc_backward_update_avx2(FcLayer& layer, const Tensor& next);

// WebAssembly SIMD128 fast paths; only in WebAssembly builds with SIMD128.
void fc_forward_simd128(FcLayer& layer);
void fc_backward_simd128(FcLayer& layer, const Tensor& next);
void fc_update_simd128(FcLayer& layer);
