// WebAssembly SIMD128 fast paths of the fully connected layer: the portable paths' lane axes,
// a block of 8 lanes held as two 128-bit vectors (net/simd128_lanes.h); docs/fast-paths.md
// derives each lane axis. The exponential stays one scalar fc_sigmoid call per output.
#include "net/fc.h"
#include "net/simd128_lanes.h"

namespace {

using simd128::Block;
using simd128::LANES;

// Weighted sums of outputs 8·g .. 8·g + 7: lanes are outputs n, each adding
// input(x, y, z) × w(m, n) in the reference's order, x outer, z inner.
void forward_group(FcLayer& layer, int32_t g) {
  const TensorView& in = layer.input;
  const int32_t lanes = layer.weights_by_input.width;
  const float* by_input = layer.weights_by_input.data.get() + g * LANES;

  Block acc = simd128::zero();
  for (int32_t x = 0; x < in.width; ++x)
    for (int32_t y = 0; y < in.height; ++y)
      for (int32_t z = 0; z < in.depth; ++z) {
        const int64_t m = index_of(in, x, y, z);
        const Block w = simd128::load(by_input + m * lanes);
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
  for (int32_t g = 0; g < layer.weights_by_input.width / LANES; ++g) forward_group(layer, g);
}

// input_grad: lanes are inputs m, each adding w(m, n) × delta[n] for n ascending from 0.
void fc_backward_simd128(FcLayer& layer, const Tensor& next) {
  fc_unit_deltas(layer, next);
  const int32_t outputs = layer.output.width;
  const int32_t inputs = layer.weights.width;
  const float* w = layer.weights.data.get();
  float* grad = layer.input_grad.data.get();
  for (int32_t m = 0; m < inputs; m += LANES) {
    const int32_t count = inputs - m < LANES ? inputs - m : LANES;
    Block acc = simd128::zero();
    for (int32_t n = 0; n < outputs; ++n) {
      const float* row = w + int64_t{n} * inputs + m;
      const Block weights = count == LANES ? simd128::load(row) : simd128::load_first(row, count);
      acc = simd128::add(acc, simd128::mul(weights, simd128::splat(layer.unit_grads[n].delta)));
    }
    simd128::store_first(grad + m, acc, count);
  }
}

// Elementwise over each output's weights, in storage order, 4 at a time.
void fc_update_simd128(FcLayer& layer) {
  const int32_t inputs = layer.weights.width;
  const int32_t outputs = layer.weights.height;
  const float* in = layer.input.data;
  const v128_t decay = wasm_f32x4_splat(DECAY_STEP);
  for (int32_t n = 0; n < outputs; ++n) {
    GradPair& g = layer.unit_grads[n];
    const float a = g.velocity * MOMENTUM;
    const float b = a + g.delta;
    const float q = b * LEARNING_RATE;
    const v128_t q4 = wasm_f32x4_splat(q);
    float* row = layer.weights.data.get() + int64_t{n} * inputs;
    int32_t m = 0;
    for (; m + 4 <= inputs; m += 4) {
      const v128_t w = wasm_v128_load(row + m);
      const v128_t t = wasm_f32x4_mul(q4, wasm_v128_load(in + m));
      const v128_t k = wasm_f32x4_mul(w, decay);
      wasm_v128_store(row + m, wasm_f32x4_sub(w, wasm_f32x4_add(t, k)));
    }
    for (; m < inputs; ++m) {
      const float t = q * in[m];
      const float k = row[m] * DECAY_STEP;
      row[m] = row[m] - (t + k);
    }
    g.velocity = g.velocity * MOMENTUM + g.delta;
  }
}
