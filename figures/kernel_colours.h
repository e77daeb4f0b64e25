// The colours of a network's learned convolution kernels, as kernels.png and the page show
// them: a kernel pixel (i, j) shows the weights of element (i, j) on the red, green and blue
// input planes as its red, green and blue, scaled by the network's largest weight.
#pragma once

#include <array>
#include <cstdint>

#include "net/layer.h"
#include "net/tensor.h"

// One channel of a kernel pixel: 128 + 127.5 × weight / largest, rounded, in 0..255, where
// `largest` is the largest weight magnitude of the network's kernels; 128 when all are 0.
uint8_t kernel_channel(float weight, float largest);

// The largest |weight| of the network's convolution kernels; 0 for an empty network.
float largest_kernel_weight(const Network& network);

// Red, green and blue of pixel (i, j) of `kernel`: kernel_channel of its element (i, j, z)
// for z = 0, 1, 2; 128 for planes the kernel does not have.
std::array<uint8_t, 3> kernel_colour(const Tensor& kernel, int32_t i, int32_t j, float largest);
