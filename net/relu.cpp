#include "net/relu.h"

#include "net/kernel_path.h"

ReluLayer make_relu_layer(int32_t width, int32_t height, int32_t depth) {
  ReluLayer layer{};
  layer.kind = LayerKind::Relu;
  layer.input_grad = make_tensor(width, height, depth);
  // The view has the shape but no data yet: it must point at a real array before either pass runs.
  layer.input = TensorView{nullptr, width, height, depth};
  layer.output = make_tensor(width, height, depth);
  return layer;
}

// The vector paths have the rectifier's passes only joined with the convolution's forward
// pass and the pooling's backward pass, as a step takes them (forward_layer_pair,
// backward_layer_pair); alone, which a step never runs, they are the portable loops.
void relu_forward(ReluLayer& layer) {
  switch (active_kernel_path()) {
    case KernelPath::Reference:
      relu_forward_ref(layer);
      return;
    case KernelPath::Portable:
    case KernelPath::Avx2:
    case KernelPath::Avx512:
    case KernelPath::Simd128:
      relu_forward_portable(layer);
      return;
  }
}

void relu_backward(ReluLayer& layer, const Tensor& next) {
  switch (active_kernel_path()) {
    case KernelPath::Reference:
      relu_backward_ref(layer, next);
      return;
    case KernelPath::Portable:
    case KernelPath::Avx2:
    case KernelPath::Avx512:
    case KernelPath::Simd128:
      relu_backward_portable(layer, next);
      return;
  }
}

// output = 0 when 0 > input, else input: NaN and −0 pass through unchanged.
void relu_forward_ref(ReluLayer& layer) {
  const TensorView& in = layer.input;
  // Each element depends on its own input alone, so this order and the storage order of the fast
  // paths give equal results.
  for (int32_t x = 0; x < in.width; ++x)
    for (int32_t y = 0; y < in.height; ++y)
      for (int32_t z = 0; z < in.depth; ++z)
        at(layer.output, x, y, z) = relu_value(at(in, x, y, z));
}

// input_grad = 0 where the input was below zero, else next; ±0 and NaN let it through.
void relu_backward_ref(ReluLayer& layer, const Tensor& next) {
  const TensorView& in = layer.input;
  // With next = 5, an input of −2 gives 0 and an input of 3 gives 5.
  for (int32_t x = 0; x < in.width; ++x)
    for (int32_t y = 0; y < in.height; ++y)
      for (int32_t z = 0; z < in.depth; ++z)
        at(layer.input_grad, x, y, z) = at(in, x, y, z) < 0.0f ? 0.0f : at(next, x, y, z);
}
