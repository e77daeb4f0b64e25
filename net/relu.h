// Rectifier: output = input, with every value below zero replaced by 0. Shape unchanged.
#pragma once

#include "net/layer.h"

struct ReluLayer : Layer {};

ReluLayer make_relu_layer(int32_t width, int32_t height, int32_t depth);

void relu_forward(ReluLayer& layer);
void relu_backward(ReluLayer& layer, const Tensor& next);

void relu_forward_ref(ReluLayer& layer);
void relu_backward_ref(ReluLayer& layer, const Tensor& next);
