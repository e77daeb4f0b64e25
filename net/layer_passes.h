// The passes of a layer, each choosing the kind's behaviour by a switch on its kind; this
// header's source includes every kind.
#pragma once

#include "net/layer.h"

// Sets the layer's input view to `input`, then runs the kind's forward pass.
void forward_layer(Layer& layer, TensorView input);
// forward_layer(layer, input) and then forward_layer(next, layer's output), with the same
// bits, where a fast path makes the two one pass: a convolution and the rectifier after it,
// whose values the convolution writes as it stores its output, so nothing reads that output
// again. Returns false, having run neither, otherwise.
bool forward_layer_pair(Layer& layer, Layer& next, TensorView input);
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
