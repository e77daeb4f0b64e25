// Whole-network operations: one training step and the forward pass alone.
#pragma once

#include "net/layer.h"

// Forward, error gradient (output − target), backward (the first layer's input gradient
// only on the reference path, since nothing reads it), update; returns
// 100 × Σ |output[k] − target[k]| over the entries whose target exceeds 0.5.
float train_sample(Network& network, const Tensor& input, const Tensor& target);

// The forward pass alone; the result is the last layer's output.
void run_forward(Network& network, const Tensor& input);
