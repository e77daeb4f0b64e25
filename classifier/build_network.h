// The networks of the bank built with their initial weights.
#pragma once

#include <cstdint>

#include "classifier/bank.h"
#include "net/layer.h"

// Appends the four layers, for an input of width × height × depth, to an empty network.
// Draws the convolution's then the fully connected layer's initial weights.
void build_network(Network& network, int32_t index, int32_t width, int32_t height, int32_t depth);

// Builds all 21 networks for a 32 × 32 × 3 input in index order, so every initial weight is
// the one the single-threaded schedule draws; for schedules that train them apart.
void build_bank(NetworkBank& bank);
