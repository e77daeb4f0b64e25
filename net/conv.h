// Convolution layer: 8 kernels of 5 × 5 × input depth, stride 1, no padding, no bias.
// Input W × H × D, output (W − 4) × (H − 4) × 8.
#pragma once

#include <vector>

#include "net/layer.h"
#include "net/output_range.h"

// The geometry construction builds; the fast paths are written for it.
constexpr uint16_t CONV_STRIDE = 1;
constexpr uint16_t CONV_WINDOW = 5;
constexpr int32_t CONV_KERNELS = 8;

struct ConvLayer : Layer {
  std::vector<Tensor> kernels;  // element (i, j, z) of kernel k weighs input (x·stride + i, y·stride + j, z)
  std::vector<GradTensor> kernel_grads;  // same shapes; one GradPair per weight
  uint16_t stride;
  uint16_t window;

  // Derived from the shapes at construction; never change. The window's steps s are its
  // elements (i, j, z) in the reference's summation order, i outer, z inner.
  std::vector<int32_t> step_offsets;    // index of input (i, j, z) less that of (0, 0, 0)
  std::vector<int32_t> step_of_weight;  // the step of kernel element (z × window + j) × window + i

  // Fast-path scratch, sized at construction, rewritten by every fast pass that reads it.
  Tensor kernels_by_step;   // K_k at step s: element s × 8 + k
  Tensor kernels_by_lane;   // K_k at step s in all 8 lanes: elements (s × 8 + k) × 8 .. + 7
  Tensor next_by_position;  // next(i, j, k) at (j × output width + i) × 8 + k
  // For the kernel deltas over the gradient's nonzero values (AVX2, AVX-512F, SIMD128):
  Tensor input_by_position;  // input(x, y, z) at (y × W + x) × D + z, then 16 zeros
  Tensor next_by_column;     // next(i, j, k) of one kernel at i × output height + j; zeros to 16
  std::vector<int32_t> position_of_column;  // for each element of next_by_column, (j × W + i) × D
  std::vector<int32_t> nonzero_positions;   // position_of_column of each nonzero next(i, j, k)
  Tensor nonzero_grads;                     // that next(i, j, k)
};

// Draws 8 × 25 × depth numbers, kernel by kernel, x outermost and z innermost.
ConvLayer make_conv_layer(int32_t width, int32_t height, int32_t depth);

OutputRange output_range(const ConvLayer& layer, int32_t x, int32_t y);

void conv_forward(ConvLayer& layer);
// conv_forward that also writes `rectified`, shaped like the output, with the rectifier's
// values of the output, where the active path makes that one pass (AVX2, AVX-512F, SIMD128);
// returns false, having run nothing, on the others.
bool conv_forward_rectified(ConvLayer& layer, Tensor& rectified);
// The kernel deltas, and with WithInputGrad the input gradient. The input gradient has only
// the reference: the convolution is the network's first layer, whose input gradient nothing
// reads, so a training step asks for the kernel deltas alone and no fast path would ever
// run. With WithInputGrad every path takes the reference's pass, which writes both.
void conv_backward(ConvLayer& layer, const Tensor& next,
                   BackwardScope scope = BackwardScope::WithInputGrad);
void conv_update(ConvLayer& layer);

// The literal loops: the reference every fast path must match bit for bit.
void conv_forward_ref(ConvLayer& layer);
void conv_backward_ref(ConvLayer& layer, const Tensor& next);
void conv_update_ref(ConvLayer& layer);

// Plain C++ fast paths, for any processor.
void conv_forward_portable(ConvLayer& layer);
void conv_kernel_deltas_portable(ConvLayer& layer, const Tensor& next);
void conv_update_portable(ConvLayer& layer);

// AVX2 fast paths, one file per pass; only for processors that have it. `rectified`, when
// given, receives the rectifier's values of the output as each block of it is stored.
void conv_forward_avx2(ConvLayer& layer, float* rectified = nullptr);
void conv_kernel_deltas_avx2(ConvLayer& layer, const Tensor& next);
void conv_update_avx2(ConvLayer& layer);

// AVX-512F fast paths, one file per pass; only for processors that have it (and AVX2). The
// other passes of the AVX-512F path are the AVX2 ones.
void conv_forward_avx512(ConvLayer& layer, float* rectified = nullptr);
void conv_kernel_deltas_avx512(ConvLayer& layer, const Tensor& next);

// SIMD128 fast paths, one file per pass; only in builds with SIMD128 (WebAssembly, and
// through SIMDe elsewhere). `rectified` as for AVX2.
void conv_forward_simd128(ConvLayer& layer, float* rectified = nullptr);
void conv_kernel_deltas_simd128(ConvLayer& layer, const Tensor& next);
void conv_update_simd128(ConvLayer& layer);
