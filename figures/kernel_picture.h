// The learned convolution kernels of the 21 networks as one picture: a row per network,
// the coarse network first and set apart, then the fine network of each coarse class; in
// each row the network's name, its 8 kernels scaled up, and the weight that full colour
// stands for. A kernel pixel (i, j) shows the weights of element (i, j) on the red, green
// and blue input planes as its red, green and blue.
#pragma once

#include <cstdint>

#include "classifier/bank.h"
#include "figures/kernel_colours.h"
#include "draw/image.h"

constexpr int32_t KERNEL_SCALE = 8;                // picture pixels per weight, each way
constexpr int32_t KERNEL_CELL = 5 * KERNEL_SCALE;  // a kernel's side
constexpr int32_t KERNEL_GAP = 6;                  // between kernels and rows
constexpr double KERNEL_TEXT_SIZE = 13.0;
constexpr Rgb KERNEL_BACKGROUND = {255, 255, 255};

// The row of network `index`: 0 for the coarse network, then coarse class c at c + 1.
int32_t kernel_row(int32_t index);

// Top left corner of kernel k in row `row`.
int32_t kernel_x(int32_t k);
int32_t kernel_y(int32_t row);

Image kernels_picture(const NetworkBank& bank);
