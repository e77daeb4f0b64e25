// SIMD128 update of the convolution's kernels: each weight and its gradient pair by the
// update's expressions (net/update.h), lane by lane, 4 weights at a time; the remainder by
// update_kernel_weights.
#include "net/conv.h"
#include "net/simd128_lanes.h"
#include "net/update.h"

static_assert(sizeof(GradPair) == 2 * sizeof(float), "the update reads pairs as floats");

using simd128::VECTOR;

// Elementwise over each kernel, 4 weights at a time; the pairs are split into deltas and
// velocities and joined again.
void conv_update_simd128(ConvLayer& layer) {
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    float* weights = layer.kernels[k].data.get();
    GradPair* grads = layer.kernel_grads[k].data.get();
    float* pairs = reinterpret_cast<float*>(grads);  // delta, velocity, delta, ...
    const int32_t count = static_cast<int32_t>(element_count(layer.kernels[k]));
    int32_t e = 0;
    for (; e + VECTOR <= count; e += VECTOR) {
      const v128_t low = wasm_v128_load(pairs + 2 * e);
      const v128_t high = wasm_v128_load(pairs + 2 * e + VECTOR);
      const v128_t delta = wasm_i32x4_shuffle(low, high, 0, 2, 4, 6);
      v128_t velocity = wasm_i32x4_shuffle(low, high, 1, 3, 5, 7);
      const v128_t w = wasm_v128_load(weights + e);
      wasm_v128_store(weights + e, updated_kernel_weight<simd128::Lanes>(w, velocity, delta));
      wasm_v128_store(pairs + 2 * e, wasm_i32x4_shuffle(delta, velocity, 0, 4, 1, 5));
      wasm_v128_store(pairs + 2 * e + VECTOR, wasm_i32x4_shuffle(delta, velocity, 2, 6, 3, 7));
    }
    update_kernel_weights(weights + e, grads + e, count - e);
  }
}
