// The 21 networks: 0..19 tell apart the 5 fine classes of coarse class 0..19, 20 tells
// apart the 20 coarse classes. Every network: conv 5×5×8, rectifier, 2×2 max pooling,
// fully connected with sigmoid outputs.
#pragma once

#include <array>
#include <cstdint>

#include "net/layer.h"

constexpr int32_t NETWORK_COUNT = 21;
constexpr int32_t COARSE_NETWORK = 20;
constexpr int32_t COARSE_OUTPUTS = 20;
constexpr int32_t FINE_OUTPUTS = 5;

using NetworkBank = std::array<Network, NETWORK_COUNT>;
