// The record every layer kind begins with, and the network of them. The passes that choose
// a layer's behaviour by a switch on its kind are in net/layer_passes.h.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "net/tensor.h"

enum class LayerKind : int32_t { Conv = 0, FullyConnected = 1, Relu = 2, MaxPool = 3 };

struct Layer {
  LayerKind kind;
  Tensor input_grad;  // shaped like the input; written by the backward pass unless skipped
  TensorView input;   // set by forward_layer; before that it only carries the input shape
  Tensor output;
};

// Deletes a layer as the record its kind says it is.
struct LayerDeleter {
  void operator()(Layer* layer) const;
};
using LayerPtr = std::unique_ptr<Layer, LayerDeleter>;

// The ordered layers of a network, first to last; appending order is forward order.
// `steps_taken` and `last_error` record its training (the step count and the mean error of
// its last progress line, 0 for none), so a saved network carries them.
struct Network {
  std::vector<LayerPtr> layers;
  int32_t steps_taken = 0;
  float last_error = 0.0f;
};

template <class KindRecord>
void append_layer(Network& network, KindRecord&& layer) {
  using Record = std::remove_cvref_t<KindRecord>;
  network.layers.emplace_back(new Record(std::forward<KindRecord>(layer)));
}

// What a backward pass writes. Only the layer before reads the input gradient, so the first
// layer of a training step can go without it; the convolution's fast paths then skip it (a
// third of a step), while the reference loops write every gradient regardless.
enum class BackwardScope : int32_t { WithInputGrad = 0, WeightGradsOnly = 1 };
