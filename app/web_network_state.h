// The learned state of one network as a flat list of floats, so a web worker can hand the
// network it trained to the page: every convolution kernel with its gradient pairs, then the
// fully connected weights with the output units' pairs, layer by layer.
#pragma once

#include <cstdint>
#include <vector>

#include "net/layer.h"

// Floats in the state of a built network.
int64_t network_state_size(const Network& network);

std::vector<float> network_state(const Network& network);

// Overwrites the learned state of a built network of the same shape with `state`
// (network_state_size floats).
void restore_network_state(Network& network, const float* state);
