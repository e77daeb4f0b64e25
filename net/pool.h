// Max pooling over non-overlapping 2 × 2 blocks of each channel.
// Input W × H × D, output ((W − 2) / 2 + 1) × ((H − 2) / 2 + 1) × D.
#pragma once

#include <bit>
#include <vector>

#include "net/layer.h"
#include "net/output_range.h"

// The geometry construction builds; the fast paths are written for it.
constexpr uint16_t POOL_STRIDE = 2;
constexpr uint16_t POOL_WINDOW = 2;

struct PoolLayer : Layer {
  uint16_t stride;
  uint16_t window;

  // Derived from the shapes at construction; never change. With stride 2 and window 2 every
  // input position falls in exactly one block: output_range gives x0 = x1 and y0 = y1.
  std::vector<int32_t> column_sources;  // output_range(x, 0).x0 for every input column x
  std::vector<int32_t> row_sources;     // output_range(0, y).y0 for every input row y
};

// The running maximum starts here, the most negative finite float, so a NaN never wins.
constexpr float POOL_START = std::bit_cast<float>(0xFF7FFFFFu);

PoolLayer make_pool_layer(int32_t width, int32_t height, int32_t depth);

OutputRange output_range(const PoolLayer& layer, int32_t x, int32_t y);

void pool_forward(PoolLayer& layer);
void pool_backward(PoolLayer& layer, const Tensor& next);
// pool_backward, and then the backward pass of the rectifier whose output is the pooling's
// input, from `rectifier_input` into `rectifier_grad`, both shaped like that input, where the
// active path makes the two one pass (AVX2 and SIMD128, even widths and heights); returns
// false, having run nothing, otherwise.
bool pool_backward_rectified(PoolLayer& layer, const Tensor& next,
                             const TensorView& rectifier_input, Tensor& rectifier_grad);

// The literal loops: the reference every fast path must match bit for bit.
void pool_forward_ref(PoolLayer& layer);
void pool_backward_ref(PoolLayer& layer, const Tensor& next);

// Plain C++ fast paths, for any processor; written for stride 2 and window 2.
void pool_forward_portable(PoolLayer& layer);
void pool_backward_portable(PoolLayer& layer, const Tensor& next);

// The gradients of the inputs outside every block (an odd last column or row), which the
// vector paths leave to this.
void pool_backward_outside_blocks(PoolLayer& layer, const Tensor& next);

// AVX2 fast paths, only for processors that have it; written for stride 2 and window 2.
void pool_forward_avx2(PoolLayer& layer);
void pool_backward_avx2(PoolLayer& layer, const Tensor& next);
// Even widths and heights only: every input lies in a block.
void pool_backward_rectified_avx2(PoolLayer& layer, const Tensor& next,
                                  const TensorView& rectifier_input, Tensor& rectifier_grad);

// SIMD128 fast paths; only in builds with SIMD128 (WebAssembly, and through SIMDe elsewhere).
void pool_forward_simd128(PoolLayer& layer);
void pool_backward_simd128(PoolLayer& layer, const Tensor& next);
// Even widths and heights only: every input lies in a block.
void pool_backward_rectified_simd128(PoolLayer& layer, const Tensor& next,
                                     const TensorView& rectifier_input, Tensor& rectifier_grad);
