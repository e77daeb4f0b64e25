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

// The rectifier before the pooling, when its backward pass is joined to the pooling's:
// its input and its input gradient, shaped like the pooling's input.
struct Rectifier {
  const float* input = nullptr;
  float* grad = nullptr;
};

// Inputs (2c .. 2c + 15, 2r .. 2r + 1) of outputs c .. c + 7 of row r, the first of them
// element `top` of the input and `width` its row length: lanes are input columns, each output
// and gradient spread over the two columns of its block. PARTIAL: only `count` outputs.
// RECTIFY: the rectifier's input gradient too, +0 where its input is below zero, else the
// pooling's, from the same register.
template <bool PARTIAL, bool RECTIFY>
void backward_block(const float* maxima, const float* gradients, const float* in, float* grad,
                    int64_t top, int32_t width, int32_t count, const Rectifier& rectifier) {
  const __m256i left = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
  const __m256i right = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
  const __m256i outputs = avx2::lanes_below(count);
  const __m256i low = avx2::lanes_below(2 * count);
  const __m256i high = avx2::lanes_below(2 * count - LANES);
  const __m256 m = PARTIAL ? _mm256_maskload_ps(maxima, outputs) : _mm256_loadu_ps(maxima);
  const __m256 g = PARTIAL ? _mm256_maskload_ps(gradients, outputs) : _mm256_loadu_ps(gradients);
  const __m256 spread_m[2] = {_mm256_permutevar8x32_ps(m, left),
                              _mm256_permutevar8x32_ps(m, right)};
  const __m256 spread_g[2] = {_mm256_permutevar8x32_ps(g, left),
                              _mm256_permutevar8x32_ps(g, right)};
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 zero = _mm256_setzero_ps();
  const auto load = [&](const float* at, __m256i lanes) {
    return PARTIAL ? _mm256_maskload_ps(at, lanes) : _mm256_loadu_ps(at);
  };
  const auto store = [&](float* at, __m256i lanes, __m256 v) {
    if (PARTIAL)
      _mm256_maskstore_ps(at, lanes, v);
    else
      _mm256_storeu_ps(at, v);
  };
  for (int32_t row = 0; row < 2; ++row)
    for (int32_t h = 0; h < 2; ++h) {
      const __m256i lanes = h == 0 ? low : high;
      const int64_t e = top + int64_t{row} * width + h * LANES;
      const __m256 input = load(in + e, lanes);
      const __m256 is_max = _mm256_and_ps(_mm256_cmp_ps(input, spread_m[h], _CMP_EQ_OQ), one);
      const __m256 sum = _mm256_add_ps(zero, _mm256_mul_ps(is_max, spread_g[h]));
      store(grad + e, lanes, sum);
      if constexpr (RECTIFY) {
        const __m256 below = avx2::below_zero(load(rectifier.input + e, lanes));
        store(rectifier.grad + e, lanes, _mm256_andnot_ps(below, sum));
      }
    }
}

// The pooling's backward pass over every block, and with RECTIFY the rectifier's over the
// same inputs. A last partial block is moved left as in the forward pass.
template <bool RECTIFY>
void backward_blocks(PoolLayer& layer, const Tensor& next, const Rectifier& rectifier) {
  const TensorView& in = layer.input;
  const Tensor& out = layer.output;
  float* grad = layer.input_grad.data.get();
  for (int32_t z = 0; z < in.depth; ++z)
    for (int32_t r = 0; r < out.height; ++r) {
      const float* maxima = out.data.get() + index_of(out, 0, r, z);
      const float* gradients = next.data.get() + index_of(out, 0, r, z);
      const int64_t top = index_of(in, 0, POOL_STRIDE * r, z);
      if (out.width < LANES) {
        backward_block<true, RECTIFY>(maxima, gradients, in.data, grad, top, in.width,
                                      out.width, rectifier);
        continue;
      }
      for (int32_t c0 = 0; c0 < out.width; c0 += LANES) {
        const int32_t c = c0 + LANES <= out.width ? c0 : out.width - LANES;
        backward_block<false, RECTIFY>(maxima + c, gradients + c, in.data, grad, top + 2 * c,
                                       in.width, LANES, rectifier);
      }
    }
}

}  // namespace

// output(x, y, z) = the maximum of block (2x .. 2x + 1, 2y .. 2y + 1, z), row by output row.
// A last partial block is moved left to end at the last output: its first lanes recompute
// outputs already written, with the same result.
void pool_forward_avx2(PoolLayer& layer) {
  const TensorView& in = layer.input;
  Tensor& out = layer.output;
  for (int32_t z = 0; z < out.depth; ++z)
    for (int32_t y = 0; y < out.height; ++y) {
      const float* top = in.data + index_of(in, 0, POOL_STRIDE * y, z);
      const float* bottom = top + in.width;
      float* to = out.data.get() + index_of(out, 0, y, z);
      if (out.width < LANES) {
        forward_block<true>(top, bottom, to, out.width);
        continue;
      }
      for (int32_t x0 = 0; x0 < out.width; x0 += LANES) {
        const int32_t x = x0 + LANES <= out.width ? x0 : out.width - LANES;
        forward_block<false>(top + 2 * x, bottom + 2 * x, to + x, LANES);
      }
    }
}

// input_grad(x, y, z) = 0 + e × next(x', y', z), the single term of the reference's sum,
// with (x', y') the block holding (x, y) and e = 1 where the input equals that block's output
// (an ordered compare: NaN never equals). Inputs 2c and 2c + 1 fall in block c.
void pool_backward_avx2(PoolLayer& layer, const Tensor& next) {
  backward_blocks<false>(layer, next, Rectifier{});
  pool_backward_outside_blocks(layer, next);
}

void pool_backward_rectified_avx2(PoolLayer& layer, const Tensor& next,
                                  const TensorView& rectifier_input, Tensor& rectifier_grad) {
  backward_blocks<true>(layer, next, Rectifier{rectifier_input.data, rectifier_grad.data.get()});
}
