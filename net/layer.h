// The record every layer kind begins with, the network, and the three operations that
// choose a layer's behaviour by a switch on its kind.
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

// Sets the layer's input view to `input`, then runs the kind's forward pass.
void forward_layer(Layer& layer, TensorView input);
// forward_layer(layer, input) and then forward_layer(next, layer's output), with the same
// bits, where a fast path makes the two one pass: a convolution and the rectifier after it,
// whose values the convolution writes as it stores its output, so nothing reads that output
// again. Returns false, having run neither, otherwise.
bool forward_layer_pair(Layer& layer, Layer& next, TensorView input);
// What a backward pass writes. Only the layer before reads the input gradient, so the first
// layer of a training step can go without it; the convolution's fast paths then skip it (a
// third of a step), while the reference loops write every gradient regardless.
enum class BackwardScope : int32_t { WithInputGrad = 0, WeightGradsOnly = 1 };

// `next`: gradient of the error with respect to the layer's output.
void backward_layer(Layer& layer, const Tensor& next,
                    BackwardScope scope = BackwardScope::WithInputGrad);
// backward_layer(layer, next) and then backward_layer(before, layer's input gradient), with
// the same bits, where a fast path makes the two one pass: a pooling and the rectifier before
// it, whose input gradient the pooling writes from the same registers as its own, so nothing
// reads the pooling's gradient again. Returns false, having run neither, otherwise.
bool backward_layer_pair(Layer& layer, Layer& before, const Tensor& next);
// Rectifier and pooling layers have nothing to update.
void update_layer(Layer& layer);

// backward_layer then update_layer, with the same bits. A layer's update reads only its own
// weights and gradients, which no other layer's backward pass reads, so a training step may
// update each layer as soon as its backward pass is done; the fully connected fast paths then
// make both one pass over the weights.
void backward_update_layer(Layer& layer, const Tensor& next,
                           BackwardScope scope = BackwardScope::WithInputGrad);
