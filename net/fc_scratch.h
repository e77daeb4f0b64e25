// What the fully connected layer's fast paths share: the outputs' deltas and the scratch
// fillers, apart from the dispatching entries in fc.cpp, which call the fast paths.
#pragma once

#include "net/fc.h"

// delta[n] = ((1 − s) × s) × next[n], s the sigmoid recomputed from pre_activation[n]; the
// first step of every fast backward pass.
void fc_unit_deltas(FcLayer& layer, const Tensor& next);

// weights_by_step from weights, lanes padded past the outputs: the portable forward pass
// reads the weights step by step.
void fc_transpose_weights(FcLayer& layer);

// input_by_step from the input, and input_grad from grad_by_step: the fast paths' moves
// between the tensors' order and the steps' order, element by element.
void fc_inputs_by_step(FcLayer& layer);
void fc_input_grad_from_steps(FcLayer& layer);
