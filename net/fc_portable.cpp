// Portable fast paths of the fully connected layer: the lane axes of the AVX2 paths written
// as plain loops over small arrays, which compilers vectorise for the baseline instruction
// set; docs/fast-paths.md derives each lane axis. The exponential stays one scalar
// fc_sigmoid call per output.
#include "net/fast_layout.h"
#include "net/fc.h"
#include "net/fc_scratch.h"
#include "net/update.h"

namespace {

constexpr int32_t LANES = FAST_LANES;

// Weighted sums of outputs 8·g .. 8·g + 7: lanes are outputs n, each adding
// input(x, y, z) × w(m, n) in the reference's order, x outer, z inner: step s.
void forward_group(FcLayer& layer, int32_t g) {
  const TensorView& in = layer.input;
  const int32_t lanes = layer.weights_by_step.width;
  const float* by_step = layer.weights_by_step.data.get() + g * LANES;

  float acc[LANES] = {};
  int64_t s = 0;
  for (int32_t x = 0; x < in.width; ++x)
    for (int32_t y = 0; y < in.height; ++y)
      for (int32_t z = 0; z < in.depth; ++z, ++s) {
        const int64_t m = index_of(in, x, y, z);
        const float a = in.data[m];
        const float* w = by_step + s * lanes;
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
  for (int32_t g = 0; g < layer.weights_by_step.width / LANES; ++g) forward_group(layer, g);
}

// grad_by_step: lanes are steps s, each adding w(m, n) × delta[n] for n ascending from 0;
// then input_grad from it.
void fc_backward_portable(FcLayer& layer, const Tensor& next) {
  fc_unit_deltas(layer, next);
  const int32_t outputs = layer.output.width;
  const int32_t inputs = layer.weights.width;
  const float* w = layer.weights.data.get();
  float* grad = layer.grad_by_step.data();
  for (int32_t s = 0; s < inputs; s += LANES) {
    const int32_t count = inputs - s < LANES ? inputs - s : LANES;
    float acc[LANES] = {};
    for (int32_t n = 0; n < outputs; ++n) {
      const float d = layer.unit_grads[n].delta;
      const float* row = w + int64_t{n} * inputs + s;
      for (int32_t l = 0; l < count; ++l) acc[l] = acc[l] + row[l] * d;
    }
    for (int32_t l = 0; l < count; ++l) grad[s + l] = acc[l];
  }
  fc_input_grad_from_steps(layer);
}

// Elementwise over each output's weights, in storage order, with the inputs in step order.
void fc_update_portable(FcLayer& layer) {
  const int32_t inputs = layer.weights.width;
  const int32_t outputs = layer.weights.height;
  fc_inputs_by_step(layer);
  const float* in = layer.input_by_step.data();
  for (int32_t n = 0; n < outputs; ++n) {
    GradPair& g = layer.unit_grads[n];
    update_unit_weights(layer.weights.data.get() + int64_t{n} * inputs, in, inputs, unit_step(g));
    carry_velocity(g);
  }
}
