// Portable fast paths of the rectifier: the reference's comparisons, elementwise in storage
// order. Input, output and gradients share one shape, so the flat index addresses all of them.
#include "net/relu.h"

// output = 0 when 0 > input, else input.
void relu_forward_portable(ReluLayer& layer) {
  const int64_t count = element_count(layer.input);
  const float* in = layer.input.data;
  float* out = layer.output.data.get();
  for (int64_t e = 0; e < count; ++e) out[e] = relu_value(in[e]);
}

// input_grad = 0 where the input was below zero, else next.
void relu_backward_portable(ReluLayer& layer, const Tensor& next) {
  const int64_t count = element_count(layer.input);
  const float* in = layer.input.data;
  const float* from = next.data.get();
  float* grad = layer.input_grad.data.get();
  for (int64_t e = 0; e < count; ++e) grad[e] = in[e] < 0.0f ? 0.0f : from[e];
}
