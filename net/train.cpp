#include "net/train.h"

#include <cmath>
#include <iterator>

#include "net/layer_passes.h"

void run_forward(Network& network, const Tensor& input) {
  const std::vector<LayerPtr>& layers = network.layers;
  TensorView in = view_of(input);
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (i + 1 < layers.size() && forward_layer_pair(*layers[i], *layers[i + 1], in))
      ++i;  // the pair's second layer holds the output now
    else
      forward_layer(*layers[i], in);
    in = view_of(layers[i]->output);
  }
}

float train_sample(Network& network, const Tensor& input, const Tensor& target) {
  run_forward(network, input);

  Tensor error = network.layers.back()->output;  // the step's one allocation
  const int64_t outputs = element_count(error);
  for (int64_t k = 0; k < outputs; ++k) error.data[k] = error.data[k] - target.data[k];

  // Nothing reads the first layer's input gradient. Each layer is updated as soon as its
  // backward pass is done (backward_update_layer says why that keeps the bits).
  const Tensor* next = &error;
  for (auto layer = network.layers.rbegin(); layer != network.layers.rend(); ++layer) {
    const auto before = std::next(layer);
    if (before != network.layers.rend() && backward_layer_pair(**layer, **before, *next)) {
      layer = before;  // neither layer of the pair has weights to update
    } else {
      backward_update_layer(**layer, *next,
                            before == network.layers.rend() ? BackwardScope::WeightGradsOnly
                                                            : BackwardScope::WithInputGrad);
    }
    next = &(*layer)->input_grad;
  }

  float sum = 0.0f;
  for (int64_t k = 0; k < outputs; ++k)
    if (target.data[k] > 0.5f) sum = sum + std::fabs(error.data[k]);
  return sum * 100.0f;
}
