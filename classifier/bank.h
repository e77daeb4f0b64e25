// The 21 networks: 0..19 tell apart the 5 fine classes of coarse class 0..19, 20 tells
// apart the 20 coarse classes. Every network: conv 5×5×8, rectifier, 2×2 max pooling,
// fully connected with sigmoid outputs.
#pragma once

#include <array>
#include <cstdint>

#include "dataset/labels.h"
#include "net/layer.h"

using NetworkBank = std::array<Network, NETWORK_COUNT>;
