// AVX2 fast paths of the rectifier: elementwise in storage order, one element a lane.
// Input, output and gradients share one shape, so the flat index addresses all of them.
// A last partial block is moved left to end at the last element; its first lanes recompute
// elements already written, with the same result. Fewer than 8 elements take masks.
#include <immintrin.h>

#include "net/avx2_lanes.h"
#include "net/relu.h"

using avx2::below_zero;
using avx2::LANES;
using avx2::rectified;

// output = +0 where the input is below zero, else the input: NaN and −0 pass.
void relu_forward_avx2(ReluLayer& layer) {
  const int64_t count = element_count(layer.input);
  const float* in = layer.input.data;
  float* out = layer.output.data.get();
  if (count < LANES) {
    const __m256i lanes = avx2::lanes_below(static_cast<int32_t>(count));
    const __m256 v = _mm256_maskload_ps(in, lanes);
    _mm256_maskstore_ps(out, lanes, rectified(v));
    return;
  }
  for (int64_t e0 = 0; e0 < count; e0 += LANES) {
    const int64_t e = e0 + LANES <= count ? e0 : count - LANES;
    const __m256 v = _mm256_loadu_ps(in + e);
    _mm256_storeu_ps(out + e, rectified(v));
  }
}

// input_grad = +0 where the input is below zero, else next.
void relu_backward_avx2(ReluLayer& layer, const Tensor& next) {
  const int64_t count = element_count(layer.input);
  const float* in = layer.input.data;
  const float* from = next.data.get();
  float* grad = layer.input_grad.data.get();
  if (count < LANES) {
    const __m256i lanes = avx2::lanes_below(static_cast<int32_t>(count));
    const __m256 below = below_zero(_mm256_maskload_ps(in, lanes));
    _mm256_maskstore_ps(grad, lanes, _mm256_andnot_ps(below, _mm256_maskload_ps(from, lanes)));
    return;
  }
  for (int64_t e0 = 0; e0 < count; e0 += LANES) {
    const int64_t e = e0 + LANES <= count ? e0 : count - LANES;
    const __m256 below = below_zero(_mm256_loadu_ps(in + e));
    _mm256_storeu_ps(grad + e, _mm256_andnot_ps(below, _mm256_loadu_ps(from + e)));
  }
}
