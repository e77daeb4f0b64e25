// AVX2 input gradient of the convolution: input_grad(x, y, z) = Σ K_k(u, v, z) × next(i, j, k)
// over the outputs (i, j) covering (x, y), i outer, j, k inner, with (u, v) = (x − i, y − j).
// Lanes are 8 adjacent input columns of a row; the gradient is read from next_padded, whose
// zero margins give every lane a step at each i. docs/fast-paths.md derives the margins.
#include <immintrin.h>

#include "net/avx2_lanes.h"
#include "net/conv.h"
#include "net/conv_scratch.h"

namespace {

using avx2::LANES;

// Input-gradient accumulators: blocks of 8 columns by channels, taken together so that a
// step's loads and broadcasts serve several sums; 6 keep the adders busy.
constexpr int32_t GROUP_BLOCKS = 2;
constexpr int32_t GROUP_CHANNELS = 3;

// input_grad of row y, columns x0 .. x0 + 8·BLOCKS − 1, channels z0 .. z0 + CHANNELS − 1:
// lanes are input columns x, one accumulator per (block, channel). Step (t, j, k) adds
// K_k(4 − t, y − j, z) × next(x − 4 + t, j, k): i = x − 4 + t ascending, then j, then k, the
// reference's walk of the output box. Outside the output i reads zero margins, exact for
// finite kernels; MASKED clears those products for kernels that are not.
template <int BLOCKS, int CHANNELS, bool MASKED>
void input_grad_group(ConvLayer& layer, int32_t y, int32_t x0, int32_t z0) {
  const int32_t depth = layer.input.depth;
  const int32_t out_width = layer.output.width;
  const OutputRange rows = layer.row_ranges[y];
  const Tensor& padded = layer.next_padded;
  const int64_t plane = int64_t{padded.width} * padded.height;
  const int32_t kernels = static_cast<int32_t>(layer.kernels.size());  // 8, but not unrolled
  const float* packed = layer.kernels_by_step.data.get();

  __m256 acc[BLOCKS][CHANNELS];
  for (auto& block : acc)
    for (__m256& a : block) a = _mm256_setzero_ps();
  for (int32_t t = 0; t < CONV_WINDOW; ++t) {
    const int32_t u = CONV_WINDOW - 1 - t;
    __m256 keep[BLOCKS];
    if (MASKED)
      for (int32_t b = 0; b < BLOCKS; ++b) {
        alignas(32) int32_t bits[LANES];
        for (int32_t l = 0; l < LANES; ++l) {
          const int32_t x = x0 + b * LANES + l;
          const int32_t i = x - (CONV_WINDOW - 1) + t;
          bits[l] = i >= 0 && i < out_width ? -1 : 0;
        }
        keep[b] = _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(bits)));
      }
    for (int32_t j = rows.y0; j <= rows.y1; ++j) {
      const int32_t v = y - j;
      // Padded column x + t holds next column i = x − 4 + t.
      const float* row = padded.data.get() + index_of(padded, x0 + t, j, 0);
      const float* w = packed + conv_step(u, v, z0, CONV_WINDOW, depth) * CONV_KERNELS;
      for (int32_t k = 0; k < kernels; ++k, row += plane, ++w) {
        __m256 weight[CHANNELS];
        for (int32_t c = 0; c < CHANNELS; ++c)
          weight[c] = _mm256_broadcast_ss(w + c * CONV_KERNELS);
        for (int32_t b = 0; b < BLOCKS; ++b) {
          const __m256 g = _mm256_loadu_ps(row + b * LANES);
          for (int32_t c = 0; c < CHANNELS; ++c) {
            __m256 p = _mm256_mul_ps(weight[c], g);
            if (MASKED) p = _mm256_and_ps(p, keep[b]);
            acc[b][c] = _mm256_add_ps(acc[b][c], p);
          }
        }
      }
    }
  }
  // Through memory, so that the accumulators stay in registers in the loop above.
  alignas(32) float sums[BLOCKS][CHANNELS][LANES];
  for (int32_t b = 0; b < BLOCKS; ++b)
    for (int32_t c = 0; c < CHANNELS; ++c) _mm256_store_ps(sums[b][c], acc[b][c]);
  Tensor& grad = layer.input_grad;
  for (int32_t c = 0; c < CHANNELS; ++c) {
    float* to = grad.data.get() + index_of(grad, x0, y, z0 + c);
    const int32_t count = grad.width - x0 < BLOCKS * LANES ? grad.width - x0 : BLOCKS * LANES;
    for (int32_t l = 0; l < count; ++l) to[l] = sums[l / LANES][c][l % LANES];
  }
}

// One group of BLOCKS blocks, with 3 channels or 1.
template <int BLOCKS, bool MASKED>
void input_grad_blocks(ConvLayer& layer, int32_t y, int32_t x0, int32_t z0, int32_t channels) {
  if (channels == GROUP_CHANNELS)
    input_grad_group<BLOCKS, GROUP_CHANNELS, MASKED>(layer, y, x0, z0);
  else
    input_grad_group<BLOCKS, 1, MASKED>(layer, y, x0, z0);
}

// Groups of 2 blocks and 3 channels where they fit, single blocks and channels elsewhere.
template <bool MASKED>
void input_grad(ConvLayer& layer) {
  const int32_t width = layer.input.width;
  const int32_t depth = layer.input.depth;
  const int32_t blocks = blocks_of(width);
  for (int32_t y = 0; y < layer.input.height; ++y)
    for (int32_t z0 = 0; z0 < depth;) {
      const int32_t channels = depth - z0 >= GROUP_CHANNELS ? GROUP_CHANNELS : 1;
      for (int32_t b0 = 0; b0 < blocks;) {
        if (blocks - b0 >= GROUP_BLOCKS) {
          input_grad_blocks<GROUP_BLOCKS, MASKED>(layer, y, b0 * LANES, z0, channels);
          b0 += GROUP_BLOCKS;
        } else {
          input_grad_blocks<1, MASKED>(layer, y, b0 * LANES, z0, channels);
          b0 += 1;
        }
      }
      z0 += channels;
    }
}

}  // namespace

// The products outside the output are masked only when some kernel weight is not finite.
void conv_input_grad_avx2(ConvLayer& layer, const Tensor& next) {
  if (conv_prepare_input_grad(layer, next))
    input_grad<false>(layer);
  else
    input_grad<true>(layer);
}
