// AVX-512F forward pass of the convolution: output(x, y, k) = Σ input(x + i, y + j, z) ×
// K_k(i, j, z), summed from +0 over the steps (i, j, z) of step_offsets, the reference's order.
// Lanes are 16 adjacent output columns of a row, one accumulator per kernel; each lane
// receives its output's products in that order, multiply and add apart. docs/fast-paths.md
// derives the blocks.
#include "net/avx512_lanes.h"
#include "net/conv.h"
#include "net/conv_scratch.h"

namespace {

using avx512::LANES;

// Outputs of row y from columns xs[0], xs[1], ... (16 each) for all 8 kernels: one
// accumulator per (block, kernel), 16 for 2 blocks, with the 2 input blocks and the
// products well inside the 32 registers. Each step's input blocks serve every kernel; each
// weight, broadcast from kernels_by_step, every block. The steps in the reference's order.
template <int BLOCKS>
void forward_tile(ConvLayer& layer, float* rectified, int32_t y, const int32_t (&xs)[BLOCKS]) {
  const TensorView& in = layer.input;
  const float* from[BLOCKS];
  for (int32_t b = 0; b < BLOCKS; ++b) from[b] = in.data + index_of(in, xs[b], y, 0);
  const int32_t* offsets = layer.step_offsets.data();
  const int32_t steps = static_cast<int32_t>(layer.step_offsets.size());
  const float* w = layer.kernels_by_step.data.get();
  Tensor& out = layer.output;
  const int64_t plane = int64_t{out.width} * out.height;

  __m512 acc[BLOCKS][CONV_KERNELS];
  for (auto& block : acc)
    for (__m512& a : block) a = _mm512_setzero_ps();
  for (int32_t s = 0; s < steps; ++s, w += CONV_KERNELS) {
    __m512 v[BLOCKS];
    for (int32_t b = 0; b < BLOCKS; ++b) v[b] = _mm512_loadu_ps(from[b] + offsets[s]);
    for (int32_t k = 0; k < CONV_KERNELS; ++k) {
      const __m512 weight = _mm512_set1_ps(w[k]);
      for (int32_t b = 0; b < BLOCKS; ++b)
        acc[b][k] = _mm512_add_ps(acc[b][k], _mm512_mul_ps(v[b], weight));
    }
  }
  for (int32_t b = 0; b < BLOCKS; ++b) {
    const int64_t at = index_of(out, xs[b], y, 0);
    for (int32_t k = 0; k < CONV_KERNELS; ++k) {
      _mm512_storeu_ps(out.data.get() + at + k * plane, acc[b][k]);
      if (rectified != nullptr)
        _mm512_storeu_ps(rectified + at + k * plane, avx512::rectified(acc[b][k]));
    }
  }
}

}  // namespace

// Rows narrower than a vector take the AVX2 pass (every AVX-512F processor has AVX2): a
// partial block would need masked loads. Wider rows go by tiles of 2 blocks, then a single
// block; the last block is moved left to end at the last column, its first lanes recomputing
// outputs already written, with the same result. With `rectified`, each block's rectifier
// values go there as the block is stored, by the rectifier's own lane operations.
void conv_forward_avx512(ConvLayer& layer, float* rectified) {
  const int32_t width = layer.output.width;
  if (width < LANES) {
    conv_forward_avx2(layer, rectified);
    return;
  }
  conv_pack_kernels(layer);
  const auto column = [width](int32_t x0) { return x0 + LANES <= width ? x0 : width - LANES; };
  for (int32_t y = 0; y < layer.output.height; ++y) {
    int32_t x0 = 0;
    for (; x0 + LANES < width; x0 += 2 * LANES)
      forward_tile<2>(layer, rectified, y, {x0, column(x0 + LANES)});
    if (x0 < width) forward_tile<1>(layer, rectified, y, {column(x0)});
  }
}
