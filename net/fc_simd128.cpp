// WebAssembly SIMD128 fast paths of the fully connected layer: the portable paths' lane axes,
// a block of 8 lanes held as two 128-bit vectors (net/simd128_lanes.h); docs/fast-paths.md
// derives each lane axis. The exponential stays one scalar fc_sigmoid call per output.
#include "net/fc.h"
#include "net/update.h"
#include "net/simd128_lanes.h"

namespace {

using simd128::Block;
using simd128::LANES;

// Weighted sums of outputs 8·g .. 8·g + 7: lanes are outputs n, each adding
// input(x, y, z) × w(m, n) in the reference's order, x outer, z inner: step s.
void forward_group(FcLayer& layer, int32_t g) {
  const TensorView& in = layer.input;
  const int32_t lanes = layer.weights_by_step.width;
  const float* by_step = layer.weights_by_step.data.get() + g * LANES;

  Block acc = simd128::zero();
  int64_t s = 0;
  for (int32_t x = 0; x < in.width; ++x)
    for (int32_t y = 0; y < in.height; ++y)
      for (int32_t z = 0; z < in.depth; ++z, ++s) {
        const int64_t m = index_of(in, x, y, z);
        const Block w = simd128::load(by_step + s * lanes);
        acc = simd128::add(acc, simd128::mul(simd128::splat(in.data[m]), w));
      }
  alignas(16) float sums[LANES];
  simd128::store(sums, acc);
  const int32_t outputs = layer.output.width;
  for (int32_t l = 0; l < LANES && g * LANES + l < outputs; ++l) {
    layer.pre_activation[g * LANES + l] = sums[l];
    layer.output.data[g * LANES + l] = fc_sigmoid(sums[l]);
  }
}

}  // namespace

void fc_forward_simd128(FcLayer& layer) {
  fc_transpose_weights(layer);
  for (int32_t g = 0; g < layer.weights_by_step.width / LANES; ++g) forward_group(layer, g);
}

// grad_by_step: lanes are steps s, each adding w(m, n) × delta[n] for n ascending from 0;
// then input_grad from it.
void fc_backward_simd128(FcLayer& layer, const Tensor& next) {
  fc_unit_deltas(layer, next);
  const int32_t outputs = layer.output.width;
  const int32_t inputs = layer.weights.width;
  const float* w = layer.weights.data.get();
  float* grad = layer.grad_by_step.data();
  for (int32_t s = 0; s < inputs; s += LANES) {
    const int32_t count = inputs - s < LANES ? inputs - s : LANES;
    Block acc = simd128::zero();
    for (int32_t n = 0; n < outputs; ++n) {
      const float* row = w + int64_t{n} * inputs + s;
      const Block weights = count == LANES ? simd128::load(row) : simd128::load_first(row, count);
      acc = simd128::add(acc, simd128::mul(weights, simd128::splat(layer.unit_grads[n].delta)));
    }
    simd128::store_first(grad + s, acc, count);
  }
  fc_input_grad_from_steps(layer);
}

// Elementwise over each output's weights, in storage order, with the inputs in step order,
// 4 at a time.
void fc_update_simd128(FcLayer& layer) {
  const int32_t inputs = layer.weights.width;
  const int32_t outputs = layer.weights.height;
  fc_inputs_by_step(layer);
  const float* in = layer.input_by_step.data();
  const v128_t decay = wasm_f32x4_splat(DECAY_STEP);
  for (int32_t n = 0; n < outputs; ++n) {
    GradPair& g = layer.unit_grads[n];
    const float q = unit_step(g);
    const v128_t q4 = wasm_f32x4_splat(q);
    float* row = layer.weights.data.get() + int64_t{n} * inputs;
    int32_t s = 0;
    for (; s + 4 <= inputs; s += 4) {
      const v128_t w = wasm_v128_load(row + s);
      const v128_t t = wasm_f32x4_mul(q4, wasm_v128_load(in + s));
      const v128_t k = wasm_f32x4_mul(w, decay);
      wasm_v128_store(row + s, wasm_f32x4_sub(w, wasm_f32x4_add(t, k)));
    }
    update_unit_weights(row + s, in + s, inputs - s, q);
    carry_velocity(g);
  }
}
