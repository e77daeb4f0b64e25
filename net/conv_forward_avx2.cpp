// AVX2 forward pass of the convolution: output(x, y, k) = Σ input(x + i, y + j, z) ×
// K_k(i, j, z), summed from +0 over the steps (i, j, z) of step_offsets, the reference's order.
// Lanes are 8 adjacent output columns of a row, one accumulator per kernel; each lane receives
// its output's products in that order. docs/fast-paths.md derives the tiles and the blocks.
#include <immintrin.h>

#include "net/avx2_lanes.h"
#include "net/conv.h"

namespace {

using avx2::LANES;

// Forward tiles: 3 blocks of 8 columns by 4 kernels take 12 accumulators and the 3 input
// blocks, all 16 registers but one for the products; what is left of a row goes by 2 blocks.
constexpr int32_t FORWARD_TILE_BLOCKS = 3;
constexpr int32_t FORWARD_TILE_KERNELS = 4;

// Which outputs the lanes of a forward block are: 8 columns of a row, the first columns of a
// row that `lanes` marks, or 4 columns of a row (lanes 0 to 3) and of the next (lanes 4 to 7).
enum class Block { Full, Partial, TwoRows };

// Weight vectors of step 0, kernel 0; step s, kernel k is s × 8 + k vectors on. A multiply
// reads its weight vector straight from memory, so no broadcast occupies a vector slot.
const __m256* weight_vectors(const ConvLayer& layer) {
  return reinterpret_cast<const __m256*>(layer.kernels_by_lane.data.get());
}

// Outputs from column x0 of row y (and y + 1) for all 8 kernels: lanes are outputs, one
// accumulator per kernel. Step s adds input(x + i, y + j, z) × K_k(i, j, z), the steps in
// the reference's order, i outer, z inner.
template <Block BLOCK>
void forward_row(ConvLayer& layer, float* rectified, int32_t x0, int32_t y, __m256i lanes) {
  const TensorView& in = layer.input;
  const float* origin = in.data + index_of(in, x0, y, 0);
  const int32_t* offsets = layer.step_offsets.data();
  const int32_t steps = static_cast<int32_t>(layer.step_offsets.size());
  const __m256* w = weight_vectors(layer);
  Tensor& out = layer.output;
  const int64_t plane = int64_t{out.width} * out.height;
  float* to = out.data.get() + index_of(out, x0, y, 0);

  __m256 acc[CONV_KERNELS];
  for (__m256& a : acc) a = _mm256_setzero_ps();
  for (int32_t s = 0; s < steps; ++s, w += CONV_KERNELS) {
    const float* from = origin + offsets[s];
    const __m256 v = BLOCK == Block::Partial   ? _mm256_maskload_ps(from, lanes)
                     : BLOCK == Block::TwoRows ? _mm256_loadu2_m128(from + in.width, from)
                                               : _mm256_loadu_ps(from);
    for (int32_t k = 0; k < CONV_KERNELS; ++k) acc[k] = _mm256_add_ps(acc[k], _mm256_mul_ps(v, w[k]));
  }
  const auto store = [&](float* at, __m256 v) {
    if (BLOCK == Block::Partial)
      _mm256_maskstore_ps(at, lanes, v);
    else if (BLOCK == Block::TwoRows)
      _mm256_storeu2_m128(at + out.width, at, v);
    else
      _mm256_storeu_ps(at, v);
  };
  for (int32_t k = 0; k < CONV_KERNELS; ++k) store(to + k * plane, acc[k]);
  if (rectified != nullptr) {
    float* rectified_to = rectified + (to - out.data.get());
    for (int32_t k = 0; k < CONV_KERNELS; ++k)
      store(rectified_to + k * plane, avx2::rectified(acc[k]));
  }
}

// Outputs x0 .. x0 + 8·BLOCKS − 1 of row y for kernels k0 .. k0 + 3: lanes are output
// columns, one accumulator per (block, kernel); each step's input blocks serve four kernels
// and each weight vector every block. The steps in the reference's order, as in forward_row.
template <int BLOCKS>
void forward_tile(ConvLayer& layer, float* rectified, int32_t x0, int32_t y, int32_t k0) {
  constexpr int32_t KERNELS = FORWARD_TILE_KERNELS;
  const TensorView& in = layer.input;
  const float* origin = in.data + index_of(in, x0, y, 0);
  const int32_t* offsets = layer.step_offsets.data();
  const int32_t steps = static_cast<int32_t>(layer.step_offsets.size());
  const __m256* w = weight_vectors(layer) + k0;
  Tensor& out = layer.output;
  const int64_t plane = int64_t{out.width} * out.height;
  float* to = out.data.get() + index_of(out, x0, y, k0);

  __m256 acc[BLOCKS][KERNELS];
  for (auto& block : acc)
    for (__m256& a : block) a = _mm256_setzero_ps();
  for (int32_t s = 0; s < steps; ++s, w += CONV_KERNELS) {
    const float* from = origin + offsets[s];
    __m256 v[BLOCKS];
    for (int32_t b = 0; b < BLOCKS; ++b) v[b] = _mm256_loadu_ps(from + b * LANES);
    for (int32_t k = 0; k < KERNELS; ++k)
      for (int32_t b = 0; b < BLOCKS; ++b)
        acc[b][k] = _mm256_add_ps(acc[b][k], _mm256_mul_ps(v[b], w[k]));
  }
  for (int32_t k = 0; k < KERNELS; ++k)
    for (int32_t b = 0; b < BLOCKS; ++b) _mm256_storeu_ps(to + k * plane + b * LANES, acc[b][k]);
  if (rectified != nullptr) {
    float* rectified_to = rectified + (to - out.data.get());
    for (int32_t k = 0; k < KERNELS; ++k)
      for (int32_t b = 0; b < BLOCKS; ++b)
        _mm256_storeu_ps(rectified_to + k * plane + b * LANES, avx2::rectified(acc[b][k]));
  }
}

// kernels_by_lane from the kernels: each weight stored in all 8 lanes of its step's vector.
// Element by element, the 8 kernels' vectors of a step are adjacent, so the stores go in
// runs of 256 bytes.
void spread_kernels(ConvLayer& layer) {
  float* lanes = layer.kernels_by_lane.data.get();
  const int32_t* step_of = layer.step_of_weight.data();
  const int32_t count = static_cast<int32_t>(layer.step_of_weight.size());
  const float* weights[CONV_KERNELS];
  for (int32_t k = 0; k < CONV_KERNELS; ++k) weights[k] = layer.kernels[k].data.get();
  for (int32_t e = 0; e < count; ++e) {
    float* step = lanes + int64_t{step_of[e]} * CONV_KERNELS * LANES;
    for (int32_t k = 0; k < CONV_KERNELS; ++k)
      _mm256_storeu_ps(step + k * LANES, _mm256_broadcast_ss(weights[k] + e));
  }
}


}  // namespace

// Rows go by tiles of 3 blocks, then of 2, then single blocks. A last partial block is moved
// left to end at the last column when the row is wide enough: its first lanes recompute
// outputs already written, with the same result. When the last columns are at most half a
// block, two rows share one block for them instead (their last 4 columns, moved left the same
// way), so that no full block runs half empty. With `rectified`, each block's rectifier values
// go there as the block is stored, by the rectifier's own lane operations.
void conv_forward_avx2(ConvLayer& layer, float* rectified) {
  spread_kernels(layer);
  const int32_t out_width = layer.output.width;
  const int32_t out_height = layer.output.height;
  const __m256i all = _mm256_setzero_si256();  // unused but by partial blocks
  const int32_t full = out_width / LANES * LANES;
  const bool pair_tails = out_width > LANES && out_width - full > 0 &&
                          out_width - full <= LANES / 2;
  for (int32_t y = 0; y < out_height; ++y) {
    if (out_width < LANES) {
      forward_row<Block::Partial>(layer, rectified, 0, y, avx2::lanes_below(out_width));
      continue;
    }
    // Rows 0 and 1, 2 and 3, ... share their tail; an odd last row has its own.
    const bool tail_shared = pair_tails && (y % 2 == 1 || y + 1 < out_height);
    const int32_t end = tail_shared ? full : out_width;
    int32_t x0 = 0;
    for (; x0 + FORWARD_TILE_BLOCKS * LANES <= full; x0 += FORWARD_TILE_BLOCKS * LANES)
      for (int32_t k0 = 0; k0 < CONV_KERNELS; k0 += FORWARD_TILE_KERNELS)
        forward_tile<FORWARD_TILE_BLOCKS>(layer, rectified, x0, y, k0);
    for (; x0 + 2 * LANES <= full; x0 += 2 * LANES)
      for (int32_t k0 = 0; k0 < CONV_KERNELS; k0 += FORWARD_TILE_KERNELS)
        forward_tile<2>(layer, rectified, x0, y, k0);
    for (; x0 < end; x0 += LANES) {
      const int32_t x = x0 + LANES <= out_width ? x0 : out_width - LANES;
      forward_row<Block::Full>(layer, rectified, x, y, all);
    }
    if (tail_shared && y % 2 == 0)
      forward_row<Block::TwoRows>(layer, rectified, out_width - LANES / 2, y, all);
  }
}

