// Rectifier: output = input, with every value below zero replaced by 0. Shape unchanged.
#pragma once

#include <bit>
#include <cstdint>

#include "net/layer.h"

struct ReluLayer : Layer {};

// 0 when 0 > v, else v: −0 and every NaN pass unchanged. Decided on the bits (below zero is
// the sign bit with a magnitude from the least denormal to infinity), because clang 14 turns
// the plain comparison into WebAssembly's max instruction, which makes −0 into +0 and
// replaces NaN payloads.
inline float relu_value(float v) {
  const uint32_t bits = std::bit_cast<uint32_t>(v);
  const bool below_zero = bits - 0x80000001u < 0x7F800000u;  // 0x80000001 .. 0xFF800000
  return below_zero ? 0.0f : v;
}

ReluLayer make_relu_layer(int32_t width, int32_t height, int32_t depth);

void relu_forward(ReluLayer& layer);
void relu_backward(ReluLayer& layer, const Tensor& next);

// The literal loops: the reference every fast path must match bit for bit.
void relu_forward_ref(ReluLayer& layer);
void relu_backward_ref(ReluLayer& layer, const Tensor& next);

// Plain C++ fast paths, for any processor.
void relu_forward_portable(ReluLayer& layer);
void relu_backward_portable(ReluLayer& layer, const Tensor& next);
