#include "net/fc_scratch.h"

void fc_transpose_weights(FcLayer& layer) {
  const int32_t inputs = layer.weights.width;
  const int32_t outputs = layer.weights.height;
  const int32_t lanes = layer.weights_by_step.width;
  const float* from = layer.weights.data.get();
  float* to = layer.weights_by_step.data.get();
  // Step outer: the stores go in order and the loads are one sequential stream per output;
  // output outer would sweep the whole copy once per output, a cache miss per store.
  for (int32_t s = 0; s < inputs; ++s)
    for (int32_t n = 0; n < outputs; ++n)
      to[int64_t{s} * lanes + n] = from[int64_t{n} * inputs + s];
}

void fc_inputs_by_step(FcLayer& layer) {
  const int32_t* input_of = layer.input_of_step.data();
  for (std::size_t s = 0; s < layer.input_by_step.size(); ++s)
    layer.input_by_step[s] = layer.input.data[input_of[s]];
}

void fc_input_grad_from_steps(FcLayer& layer) {
  const int32_t* input_of = layer.input_of_step.data();
  for (std::size_t s = 0; s < layer.grad_by_step.size(); ++s)
    layer.input_grad.data[input_of[s]] = layer.grad_by_step[s];
}

void fc_unit_deltas(FcLayer& layer, const Tensor& next) {
  const int32_t outputs = layer.output.width;
  for (int32_t n = 0; n < outputs; ++n) {
    const float s = fc_sigmoid(layer.pre_activation[n]);
    layer.unit_grads[n].delta = ((1.0f - s) * s) * next.data[n];
  }
}
