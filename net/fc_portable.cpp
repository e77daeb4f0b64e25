// Portable fast paths of the fully connected layer: the lane axes of the AVX2 paths written
// as plain loops over small arrays, which compilers vectorise for the baseline instruction
// set; docs/fast-paths.md derives each lane axis. The exponential stays one scalar
// fc_sigmoid call per output.
#include "net/fast_layout.h"
#include "net/fc.h"

namespace {

constexpr int32_t LANES = FAST_LANES;

// Weighted sums of outputs 8·g .. 8·g + 7: lanes are outputs n, each adding
// input(x, y, z) × w(m, n) in the reference's order, x outer, z inner.
void forward_group(FcLayer& layer, int32_t g) {
  const TensorView& in = layer.input;
  const int32_t lanes = layer.weights_by_input.width;
  const float* by_input = layer.weights_by_input.data.get() + g * LANES;

  float acc[LANES] = {};
  for (int32_t x = 0; x < in.width; ++x)
    for (int32_t y = 0; y < in.height; ++y)
      for (int32_t z = 0; z < in.depth; ++z) {
        const int64_t m = index_of(in, x, y, z);
        const float a = in.data[m];
        const float* w = by_input + m * lanes;
        for (int32_t l = 0; l < LANES; ++l) acc[l] = acc[l] + a * w[l];
      }
  const int32_t outputs = layer.output.width;
  for (int32_t l = 0; l < LANES && g * LANES + l < outputs; ++l) {
    layer.pre_activation[g * LANES + l] = acc[l];
    layer.output.data[g * LANES + l] = fc_sigmoid(acc[l]);
  }
}

}  // namespace

void fc_forward_portable(FcLayer& layer) {
  fc_transpose_weights(layer);
  for (int32_t g = 0; g < layer.weights_by_input.width / LANES; ++g) forward_group(layer, g);
}

// input_grad: lanes are inputs m, each adding w(m, n) × delta[n] for n ascending from 0.
void fc_backward_portable(FcLayer& layer, const Tensor& next) {
  fc_unit_deltas(layer, next);
  const int32_t outputs = layer.output.width;
  const int32_t inputs = layer.weights.width;
  const float* w = layer.weights.data.get();
  float* grad = layer.input_grad.data.get();
  for (int32_t m = 0; m < inputs; m += LANES) {
    const int32_t count = inputs - m < LANES ? inputs - m : LANES;
    float acc[LANES] = {};
    for (int32_t n = 0; n < outputs; ++n) {
      const float d = layer.unit_grads[n].delta;
      const float* row = w + int64_t{n} * inputs + m;
      for (int32_t l = 0; l < count; ++l) acc[l] = acc[l] + row[l] * d;
    }
    for (int32_t l = 0; l < count; ++l) grad[m + l] = acc[l];
  }
}

// Elementwise over each output's weights, in storage order.
void fc_update_portable(FcLayer& layer) {
  const int32_t inputs = layer.weights.width;
  const int32_t outputs = layer.weights.height;
  const float* in = layer.input.data;
  for (int32_t n = 0; n < outputs; ++n) {
    GradPair& g = layer.unit_grads[n];
    const float a = g.velocity * MOMENTUM;
    const float b = a + g.delta;
    const float q = b * LEARNING_RATE;
    float* row = layer.weights.data.get() + int64_t{n} * inputs;
    for (int32_t m = 0; m < inputs; ++m) {
      const float t = q * in[m];
      const float k = row[m] * DECAY_STEP;
      row[m] = row[m] - (t + k);
    }
    g.velocity = g.velocity * MOMENTUM + g.delta;
  }
}
