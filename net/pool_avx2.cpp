// AVX2 fast paths of the max pooling, written for stride 2 and window 2. Every lane is one
// output (forward) or one input (backward) and takes the reference's comparisons in the
// reference's order; docs/fast-paths.md derives them.
#include <immintrin.h>

#include "net/avx2_lanes.h"
#include "net/pool.h"

namespace {

using avx2::LANES;

// 64-bit chunks 0 2 1 3: undoes the lane order 0 1 4 5 2 3 6 7 of an even/odd split.
__m256 restore_order(__m256 v) {
  return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), 0xD8));
}

// Outputs x0 .. x0 + 7 of one output row: lanes are output columns. The two input rows are
// split into even and odd columns; MAXPS returns its second operand unless the first is
// strictly greater, so max(v, m) is the reference's "when v > m, m = v", NaN and ties included.
template <bool PARTIAL>
void forward_block(const float* top, const float* bottom, float* to, int32_t count) {
  __m256 a_low, a_high, b_low, b_high;
  if (PARTIAL) {
    const __m256i low = avx2::lanes_below(2 * count);
    const __m256i high = avx2::lanes_below(2 * count - LANES);
    a_low = _mm256_maskload_ps(top, low);
    a_high = _mm256_maskload_ps(top + LANES, high);
    b_low = _mm256_maskload_ps(bottom, low);
    b_high = _mm256_maskload_ps(bottom + LANES, high);
  } else {
    a_low = _mm256_loadu_ps(top);
    a_high = _mm256_loadu_ps(top + LANES);
    b_low = _mm256_loadu_ps(bottom);
    b_high = _mm256_loadu_ps(bottom + LANES);
  }
  // Block order (i, j) = (0, 0), (0, 1), (1, 0), (1, 1): i is the column, j the row.
  __m256 m = _mm256_set1_ps(POOL_START);
  m = _mm256_max_ps(_mm256_shuffle_ps(a_low, a_high, 0x88), m);
  m = _mm256_max_ps(_mm256_shuffle_ps(b_low, b_high, 0x88), m);
  m = _mm256_max_ps(_mm256_shuffle_ps(a_low, a_high, 0xDD), m);
  m = _mm256_max_ps(_mm256_shuffle_ps(b_low, b_high, 0xDD), m);
  if (PARTIAL)
    _mm256_maskstore_ps(to, avx2::lanes_below(count), restore_order(m));
  else
    _mm256_storeu_ps(to, restore_order(m));
}

}  // namespace

void pool_forward_avx2(PoolLayer& layer) {
  const TensorView& in = layer.input;
  Tensor& out = layer.output;
  for (int32_t z = 0; z < out.depth; ++z)
    for (int32_t y = 0; y < out.height; ++y) {
      const float* top = in.data + index_of(in, 0, POOL_STRIDE * y, z);
      const float* bottom = top + in.width;
      float* to = out.data.get() + index_of(out, 0, y, z);
      int32_t x = 0;
      for (; x + LANES <= out.width; x += LANES)
        forward_block<false>(top + 2 * x, bottom + 2 * x, to + x, LANES);
      if (x < out.width) forward_block<true>(top + 2 * x, bottom + 2 * x, to + x, out.width - x);
    }
}

// input_grad(x, y, z) = 0 + e × next(x', y', z), the single term of the reference's sum,
// with (x', y') the block holding (x, y) and e = 1 where the input equals that block's output
// (an ordered compare: NaN never equals). Lanes are input columns. Blocks advance one output
// column every two input columns, so 8 lanes draw on at most 4 outputs: one 4-wide load from
// the first of them and a permutation give every lane its block's output and gradient.
void pool_backward_avx2(PoolLayer& layer, const Tensor& next) {
  const TensorView& in = layer.input;
  const Tensor& out = layer.output;
  Tensor& grad = layer.input_grad;
  const int32_t* columns = layer.column_sources.data();
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 zero = _mm256_setzero_ps();
  for (int32_t z = 0; z < in.depth; ++z)
    for (int32_t y = 0; y < in.height; ++y) {
      const int64_t source = index_of(out, 0, layer.row_sources[y], z);
      const float* maxima = out.data.get() + source;
      const float* gradients = next.data.get() + source;
      const float* from = in.data + index_of(in, 0, y, z);
      float* to = grad.data.get() + index_of(grad, 0, y, z);
      for (int32_t x = 0; x < in.width; x += LANES) {
        const int32_t count = in.width - x < LANES ? in.width - x : LANES;
        const bool full = count == LANES;
        const __m256i lanes = avx2::lanes_below(count);
        const int32_t first = columns[x];
        const __m256i offsets = _mm256_sub_epi32(
            full ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x))
                 : _mm256_maskload_epi32(columns + x, lanes),
            _mm256_set1_epi32(first));
        __m128 block_maxima, block_gradients;
        if (first + 4 <= out.width) {
          block_maxima = _mm_loadu_ps(maxima + first);
          block_gradients = _mm_loadu_ps(gradients + first);
        } else {
          const __m128i loaded = _mm256_castsi256_si128(avx2::lanes_below(out.width - first));
          block_maxima = _mm_maskload_ps(maxima + first, loaded);
          block_gradients = _mm_maskload_ps(gradients + first, loaded);
        }
        const __m256 maximum = _mm256_permutevar8x32_ps(_mm256_castps128_ps256(block_maxima), offsets);
        const __m256 gradient =
            _mm256_permutevar8x32_ps(_mm256_castps128_ps256(block_gradients), offsets);
        const __m256 input = full ? _mm256_loadu_ps(from + x) : _mm256_maskload_ps(from + x, lanes);
        const __m256 e = _mm256_and_ps(_mm256_cmp_ps(input, maximum, _CMP_EQ_OQ), one);
        const __m256 sum = _mm256_add_ps(zero, _mm256_mul_ps(e, gradient));
        if (full)
          _mm256_storeu_ps(to + x, sum);
        else
          _mm256_maskstore_ps(to + x, lanes, sum);
      }
    }
}
