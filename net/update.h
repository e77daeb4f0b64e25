// The update of the trainable kinds' weights, written once. The fast paths' vector loops
// compute these expressions lane by lane, in the same order; their scalar remainders, the
// portable path and the reference call these functions, which are compiled with the
// baseline flags only, so a change to the update is made here.
#pragma once

#include <bit>
#include <cstdint>

#include "net/tensor.h"

// Written from their bits so no decimal rounding can slip in.
constexpr float LEARNING_RATE = std::bit_cast<float>(0x3C23D70Au);  // 0.01
constexpr float MOMENTUM = std::bit_cast<float>(0x3F19999Au);       // 0.6
constexpr float DECAY_STEP = std::bit_cast<float>(0x3727C5ADu);     // 1.0000001e-5, not 1e-5

// Convolution weights, each with its own pair, independent of each other:
// w ← w − ((velocity × 0.6 + delta) × 0.01 + w × 1.0000001e-5), then the pair's velocity
// becomes velocity × 0.6 + delta. The step uses the velocity from before the update.
void update_kernel_weights(float* weights, GradPair* pairs, int64_t count);

// A fully connected unit's step factor, (velocity × 0.6 + delta) × 0.01, shared by all
// its weights.
float unit_step(const GradPair& unit);

// The unit's weights against their inputs: w ← w − (step × input + w × 1.0000001e-5).
void update_unit_weights(float* weights, const float* inputs, int64_t count, float step);

// velocity ← velocity × 0.6 + delta: a unit's pair, once all its weights are updated.
void carry_velocity(GradPair& unit);
