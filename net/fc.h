// Fully connected layer with logistic outputs and no bias: I = W × H × D inputs, O outputs.
// Each output's weights are stored in the order its sum takes them, x outer, y, z inner, so
// that every pass reads them in storage order: w(m, n), from input m = (x, y, z) to output n,
// is element (s, n, 0) of `weights` with s = fc_step(input, x, y, z) (fc_weight_index).
#pragma once

#include <bit>
#include <vector>

#include "net/layer.h"

struct FcLayer : Layer {
  std::vector<float> pre_activation;  // O weighted sums of the latest forward pass
  Tensor weights;                     // I × O × 1, output by output, each in step order
  std::vector<GradPair> unit_grads;   // one pair per output, shared by its I weights

  // Derived from the input shape at construction; never changes: the input m of step s.
  std::vector<int32_t> input_of_step;

  // Fast-path scratch, rewritten by the passes that read it. weights_by_step: w(m, n) at
  // s × lanes + n, with lanes = O rounded up to whole blocks of FAST_LANES, the lanes from O on
  // 0 (the portable forward pass). input_by_step: input(m) at s (the updates'
  // operands). grad_by_step: the input gradient at s, as the backward passes sum it.
  Tensor weights_by_step;
  std::vector<float> input_by_step;
  std::vector<float> grad_by_step;
};

// The step of input (x, y, z) in every output's sum: x outer, y, z inner.
inline int32_t fc_step(const TensorView& in, int32_t x, int32_t y, int32_t z) {
  return (x * in.height + y) * in.depth + z;
}

// Where w(m, n) is stored in `weights`, for m the input's index in its tensor.
int64_t fc_weight_index(const FcLayer& layer, int64_t m, int32_t n);

// Initial weights lie in [0, FC_INIT_SPAN / I].
constexpr float FC_INIT_SPAN = std::bit_cast<float>(0x400C9F41u);  // 2.19722

// Draws I × O numbers, output by output, each output's in the input tensor's order.
FcLayer make_fc_layer(int32_t width, int32_t height, int32_t depth, int32_t outputs);

// 1 / (e + 1) with e = exp(−sum) evaluated in double and rounded to single.
float fc_sigmoid(float sum);

void fc_forward(FcLayer& layer);
void fc_backward(FcLayer& layer, const Tensor& next);
void fc_update(FcLayer& layer);
// fc_backward then fc_update, with the bits of the two; the AVX2 and SIMD128 paths read each
// weight once for both: its old value for the input gradient, then its new value written back.
void fc_backward_update(FcLayer& layer, const Tensor& next);

// The literal loops: the reference every fast path must match bit for bit.
void fc_forward_ref(FcLayer& layer);
void fc_backward_ref(FcLayer& layer, const Tensor& next);
void fc_update_ref(FcLayer& layer);

// Plain C++ fast paths, for any processor.
void fc_forward_portable(FcLayer& layer);
void fc_backward_portable(FcLayer& layer, const Tensor& next);
void fc_update_portable(FcLayer& layer);

// AVX2 fast paths; only for processors that have it. A step takes the backward pass and the
// update joined, so the vector paths have only the joined pass: their fc_backward and
// fc_update, which only tests and benchmarks call, are the portable ones.
void fc_forward_avx2(FcLayer& layer);
void fc_backward_update_avx2(FcLayer& layer, const Tensor& next);
// input_by_step from the input, and input_grad from grad_by_step, by 8 × 8 transposes where
// the input's depth is 8 (the AVX-512F pass takes them too).
void fc_inputs_by_step_avx2(FcLayer& layer);
void fc_input_grad_from_steps_avx2(FcLayer& layer);

// AVX-512F forward pass and joined backward pass and update; only for processors that have
// it (and AVX2). fc_backward and fc_update alone are the portable ones, as for AVX2.
void fc_forward_avx512(FcLayer& layer);
void fc_backward_update_avx512(FcLayer& layer, const Tensor& next);

// SIMD128 fast paths; only in builds with SIMD128 (WebAssembly, and through SIMDe elsewhere).
void fc_forward_simd128(FcLayer& layer);
void fc_backward_update_simd128(FcLayer& layer, const Tensor& next);
