/*
 * Sends each pass to the function of the layer's kind. The casts are unchecked, so `kind` must
 * match the record that was really allocated. A forward pass leaves the input view in the layer
 * and the backward passes read it again, so the viewed values must outlive both. The pair
 * functions try a joined pass and return false when the caller has to run the two single passes.
 */
#include "net/layer_passes.h"

#include "net/conv.h"
#include "net/fc.h"
#include "net/pool.h"
#include "net/relu.h"

void forward_layer(Layer& layer, TensorView input) {
  layer.input = input;
  switch (layer.kind) {
    case LayerKind::Conv:
      conv_forward(static_cast<ConvLayer&>(layer));
      return;
    case LayerKind::FullyConnected:
      fc_forward(static_cast<FcLayer&>(layer));
      return;
    case LayerKind::Relu:
      relu_forward(static_cast<ReluLayer&>(layer));
      return;
    case LayerKind::MaxPool:
      pool_forward(static_cast<PoolLayer&>(layer));
      return;
  }
}

bool forward_layer_pair(Layer& layer, Layer& next, TensorView input) {
  if (layer.kind != LayerKind::Conv || next.kind != LayerKind::Relu) return false;
  // The convolution reads its input from the layer, so the view is set before the attempt and put
  // back on refusal, leaving the layer as it was.
  const TensorView before = layer.input;
  layer.input = input;
  if (!conv_forward_rectified(static_cast<ConvLayer&>(layer), next.output)) {
    layer.input = before;
    return false;
  }
  // The rectifier's own forward pass is skipped, so its input view is set here;
  // backward_layer_pair later hands that view to the pooling.
  next.input = view_of(layer.output);
  return true;
}

// Only the convolution, always the first layer, has an input gradient worth skipping.
void backward_layer(Layer& layer, const Tensor& next, BackwardScope scope) {
  switch (layer.kind) {
    case LayerKind::Conv:
      conv_backward(static_cast<ConvLayer&>(layer), next, scope);
      return;
    case LayerKind::FullyConnected:
      fc_backward(static_cast<FcLayer&>(layer), next);
      return;
    case LayerKind::Relu:
      relu_backward(static_cast<ReluLayer&>(layer), next);
      return;
    case LayerKind::MaxPool:
      pool_backward(static_cast<PoolLayer&>(layer), next);
      return;
  }
}

// Backward order: `layer` is the pooling, `before` the rectifier that ran ahead of it in the
// forward pass.
bool backward_layer_pair(Layer& layer, Layer& before, const Tensor& next) {
  if (layer.kind != LayerKind::MaxPool || before.kind != LayerKind::Relu) return false;
  return pool_backward_rectified(static_cast<PoolLayer&>(layer), next, before.input,
                                 before.input_grad);
}

void update_layer(Layer& layer) {
  switch (layer.kind) {
    case LayerKind::Conv:
      conv_update(static_cast<ConvLayer&>(layer));
      return;
    case LayerKind::FullyConnected:
      fc_update(static_cast<FcLayer&>(layer));
      return;
    case LayerKind::Relu:
    case LayerKind::MaxPool:
      return;
  }
}

void backward_update_layer(Layer& layer, const Tensor& next, BackwardScope scope) {
  switch (layer.kind) {
    case LayerKind::FullyConnected:
      fc_backward_update(static_cast<FcLayer&>(layer), next);
      return;
    case LayerKind::Conv:
    case LayerKind::Relu:
    case LayerKind::MaxPool:
      // Backward comes first because the update uses the gradients it writes.
      backward_layer(layer, next, scope);
      update_layer(layer);
      return;
  }
}
