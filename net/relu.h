// Rectifier: output = input, with every value below zero replaced by 0. Shape unchanged.
#pragma once

#include "net/layer.h"

struct ReluLayer : Layer {};

ReluLayer make_relu_layer(int32_t width, int32_t height, int32_t depth);

void relu_forward(ReluLayer& layer);
void relu_backward(ReluLayer& layer, const Tensor& next);

// The literal loops: the reference every fast path must match bit for bit.
void relu_forward_ref(ReluLayer& layer);
void relu_backward_ref(ReluLayer& layer, const Tensor& next);

// Plain C++ fast paths, for any processor.
void relu_forward_portable(ReluLayer& layer);
void relu_backward_portable(ReluLayer& layer, const Tensor& next);

// AVX2 fast paths; only for processors that have it.
void relu_forward_avx2(ReluLayer& layer);
void relu_backward_avx2(ReluLayer& layer, const Tensor& next);
