// AVX2 fast paths of the rectifier: elementwise in storage order, 8 elements a lane each.
// Input, output and gradients share one shape, so the flat index addresses all of them.
#include <immintrin.h>

#include "net/avx2_lanes.h"
#include "net/relu.h"

using avx2::LANES;

// output = input where !(input < 0), else +0: an ordered compare, so NaN and −0 pass.
void relu_forward_avx2(ReluLayer& layer) {
  const int64_t count = element_count(layer.input);
  const float* in = layer.input.data;
  float* out = layer.output.data.get();
  const __m256 zero = _mm256_setzero_ps();
  int64_t e = 0;
  for (; e + LANES <= count; e += LANES) {
    const __m256 v = _mm256_loadu_ps(in + e);
    _mm256_storeu_ps(out + e, _mm256_andnot_ps(_mm256_cmp_ps(v, zero, _CMP_LT_OQ), v));
  }
  if (e < count) {
    const __m256i lanes = avx2::lanes_below(static_cast<int32_t>(count - e));
    const __m256 v = _mm256_maskload_ps(in + e, lanes);
    _mm256_maskstore_ps(out + e, lanes, _mm256_andnot_ps(_mm256_cmp_ps(v, zero, _CMP_LT_OQ), v));
  }
}

// input_grad = next where !(input < 0), else +0.
void relu_backward_avx2(ReluLayer& layer, const Tensor& next) {
  const int64_t count = element_count(layer.input);
  const float* in = layer.input.data;
  const float* from = next.data.get();
  float* grad = layer.input_grad.data.get();
  const __m256 zero = _mm256_setzero_ps();
  int64_t e = 0;
  for (; e + LANES <= count; e += LANES) {
    const __m256 negative = _mm256_cmp_ps(_mm256_loadu_ps(in + e), zero, _CMP_LT_OQ);
    _mm256_storeu_ps(grad + e, _mm256_andnot_ps(negative, _mm256_loadu_ps(from + e)));
  }
  if (e < count) {
    const __m256i lanes = avx2::lanes_below(static_cast<int32_t>(count - e));
    const __m256 negative = _mm256_cmp_ps(_mm256_maskload_ps(in + e, lanes), zero, _CMP_LT_OQ);
    _mm256_maskstore_ps(grad + e, lanes, _mm256_andnot_ps(negative, _mm256_maskload_ps(from + e, lanes)));
  }
}
