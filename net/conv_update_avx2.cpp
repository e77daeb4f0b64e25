// AVX2 update of the convolution's kernels: each weight and its gradient pair by the
// update's expressions (net/update.h), lane by lane, 8 weights at a time; the remainder by
// update_kernel_weights.
#include <immintrin.h>

#include "net/avx2_lanes.h"
#include "net/conv.h"
#include "net/update.h"

static_assert(sizeof(GradPair) == 2 * sizeof(float), "the update reads pairs as floats");

using avx2::LANES;

// Elementwise over each kernel, 8 weights at a time; the pairs are split into deltas and
// velocities (lane order 0 1 4 5 2 3 6 7, the weights permuted to match) and joined again.
void conv_update_avx2(ConvLayer& layer) {
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    float* weights = layer.kernels[k].data.get();
    GradPair* grads = layer.kernel_grads[k].data.get();
    float* pairs = reinterpret_cast<float*>(grads);  // delta, velocity, delta, ...
    const int32_t count = static_cast<int32_t>(element_count(layer.kernels[k]));
    int32_t e = 0;
    for (; e + LANES <= count; e += LANES) {
      const __m256 low = _mm256_loadu_ps(pairs + 2 * e);
      const __m256 high = _mm256_loadu_ps(pairs + 2 * e + LANES);
      const __m256 delta = _mm256_shuffle_ps(low, high, 0x88);
      __m256 velocity = _mm256_shuffle_ps(low, high, 0xDD);
      const __m256 w = _mm256_castpd_ps(
          _mm256_permute4x64_pd(_mm256_castps_pd(_mm256_loadu_ps(weights + e)), 0xD8));
      const __m256 w_new = updated_kernel_weight<avx2::Lanes>(w, velocity, delta);
      _mm256_storeu_ps(weights + e,
                       _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(w_new), 0xD8)));
      _mm256_storeu_ps(pairs + 2 * e, _mm256_unpacklo_ps(delta, velocity));
      _mm256_storeu_ps(pairs + 2 * e + LANES, _mm256_unpackhi_ps(delta, velocity));
    }
    update_kernel_weights(weights + e, grads + e, count - e);
  }
}
