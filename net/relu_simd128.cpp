// WebAssembly SIMD128 fast paths of the rectifier: elementwise in storage order, 4 elements
// a vector, the last few one by one. Input, output and gradients share one shape, so the
// flat index addresses all of them.
#include <wasm_simd128.h>

#include "net/relu.h"
#include "net/simd128_lanes.h"

using simd128::VECTOR;

// output = +0 where the input is below zero, else the input: decided on the bits as
// relu_value does, so −0 and every NaN pass unchanged.
void relu_forward_simd128(ReluLayer& layer) {
  const int64_t count = element_count(layer.input);
  const float* in = layer.input.data;
  float* out = layer.output.data.get();
  int64_t e = 0;
  for (; e + VECTOR <= count; e += VECTOR)
    wasm_v128_store(out + e, simd128::rectified(wasm_v128_load(in + e)));
  for (; e < count; ++e) out[e] = relu_value(in[e]);
}

// input_grad = +0 where the input is below zero, else next.
void relu_backward_simd128(ReluLayer& layer, const Tensor& next) {
  const int64_t count = element_count(layer.input);
  const float* in = layer.input.data;
  const float* from = next.data.get();
  float* grad = layer.input_grad.data.get();
  const v128_t zero = wasm_f32x4_splat(0.0f);
  int64_t e = 0;
  for (; e + VECTOR <= count; e += VECTOR) {
    const v128_t below = wasm_f32x4_lt(wasm_v128_load(in + e), zero);
    wasm_v128_store(grad + e, wasm_v128_andnot(wasm_v128_load(from + e), below));
  }
  for (; e < count; ++e) grad[e] = in[e] < 0.0f ? 0.0f : from[e];
}
