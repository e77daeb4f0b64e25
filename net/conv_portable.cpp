// Portable fast paths of the convolution layer: the lane axes of the AVX2 paths written as
// plain loops over small arrays, which compilers vectorise for the baseline instruction set.
// Every lane is one of the reference's sums and receives its products in the reference's
// order; docs/fast-paths.md derives each lane axis.
#include "net/conv.h"
#include "net/conv_scratch.h"
#include "net/fast_layout.h"
#include "net/update.h"

namespace {

constexpr int32_t LANES = FAST_LANES;

// Outputs x0 .. x0 + count − 1 of row y for all kernels: lanes are output columns, one
// accumulator row per kernel; step s adds input(x + i, y + j, z) × K_k(i, j, z), the steps in
// the reference's order, i outer, z inner.
void forward_block(ConvLayer& layer, int32_t x0, int32_t y, int32_t count) {
  const TensorView& in = layer.input;
  const float* origin = in.data + index_of(in, x0, y, 0);
  const int32_t steps = static_cast<int32_t>(layer.step_offsets.size());
  const float* packed = layer.kernels_by_step.data.get();

  float acc[CONV_KERNELS][LANES] = {};
  for (int32_t s = 0; s < steps; ++s) {
    const float* from = origin + layer.step_offsets[s];
    float v[LANES] = {};
    for (int32_t l = 0; l < count; ++l) v[l] = from[l];
    const float* w = packed + s * CONV_KERNELS;
    for (int32_t k = 0; k < CONV_KERNELS; ++k)
      for (int32_t l = 0; l < LANES; ++l) acc[k][l] = acc[k][l] + v[l] * w[k];
  }
  Tensor& out = layer.output;
  for (int32_t k = 0; k < CONV_KERNELS; ++k)
    for (int32_t l = 0; l < count; ++l) out.data[index_of(out, x0 + l, y, k)] = acc[k][l];
}

// Kernel deltas: lanes are the 8 kernels of one weight (u, v, z), the 5 columns u of a kernel
// row (v, z) taken together. Delta (u, v, z) of kernel k adds input(i + u, j + v, z) ×
// next(i, j, k) over outputs i outer, j inner: the reference's x outer, y inner.
void kernel_deltas(ConvLayer& layer) {
  const TensorView& in = layer.input;
  const int32_t out_width = layer.output.width;
  const int32_t out_height = layer.output.height;
  const float* by_position = layer.next_by_position.data.get();
  for (int32_t z = 0; z < in.depth; ++z)
    for (int32_t v = 0; v < CONV_WINDOW; ++v) {
      const float* base = in.data + index_of(in, 0, v, z);
      float acc[CONV_WINDOW][CONV_KERNELS] = {};
      for (int32_t i = 0; i < out_width; ++i)
        for (int32_t j = 0; j < out_height; ++j) {
          const float* g = by_position + (j * out_width + i) * CONV_KERNELS;
          const float* a = base + int64_t{j} * in.width + i;
          for (int32_t u = 0; u < CONV_WINDOW; ++u)
            for (int32_t k = 0; k < CONV_KERNELS; ++k) acc[u][k] = a[u] * g[k] + acc[u][k];
        }
      for (int32_t u = 0; u < CONV_WINDOW; ++u)
        for (int32_t k = 0; k < CONV_KERNELS; ++k) {
          GradTensor& grads = layer.kernel_grads[k];
          grads.data[index_of(grads, u, v, z)].delta = acc[u][k];
        }
    }
}

}  // namespace

// Blocks of 8 output columns, row by row.
void conv_forward_portable(ConvLayer& layer) {
  conv_pack_kernels(layer);
  const int32_t out_width = layer.output.width;
  for (int32_t y = 0; y < layer.output.height; ++y)
    for (int32_t x0 = 0; x0 < out_width; x0 += LANES)
      forward_block(layer, x0, y, out_width - x0 < LANES ? out_width - x0 : LANES);
}

// The gradient kernel-innermost first.
void conv_kernel_deltas_portable(ConvLayer& layer, const Tensor& next) {
  conv_transpose_next(layer, next);
  kernel_deltas(layer);
}

// Elementwise, in storage order: each weight and its pair are independent of the others.
void conv_update_portable(ConvLayer& layer) {
  for (int32_t k = 0; k < CONV_KERNELS; ++k)
    update_kernel_weights(layer.kernels[k].data.get(), layer.kernel_grads[k].data.get(),
                          element_count(layer.kernels[k]));
}
