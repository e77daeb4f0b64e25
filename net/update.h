// The update of the trainable kinds' weights, written once: the two templates below hold its
// expressions for lanes of any width. The functions after them take them a float at a time
// (compiled with the baseline flags only) for the reference, the portable path and the
// vector paths' remainders; the vector paths take them with their own vectors. A change to
// the update is made here.
#pragma once

#include <bit>
#include <cstdint>

#include "net/tensor.h"

// Written from their bits so no decimal rounding can slip in.
constexpr float LEARNING_RATE = std::bit_cast<float>(0x3C23D70Au);  // 0.01
constexpr float MOMENTUM = std::bit_cast<float>(0x3F19999Au);       // 0.6
constexpr float DECAY_STEP = std::bit_cast<float>(0x3727C5ADu);     // 1.0000001e-5, not 1e-5

// `L` gives the lane type `L::V`, `L::splat` and the lanewise `L::add`, `L::sub` and
// `L::mul`, each rounding once: multiply and add are never fused.

// A pair's velocity carried forward: velocity × 0.6 + delta.
template <class L>
typename L::V carried_velocity(typename L::V velocity, typename L::V delta) {
  return L::add(L::mul(velocity, L::splat(MOMENTUM)), delta);
}

// A kernel weight w and its pair: returns w − ((velocity × 0.6 + delta) × 0.01 +
// w × 1.0000001e-5), velocity becoming velocity × 0.6 + delta.
template <class L>
typename L::V updated_kernel_weight(typename L::V w, typename L::V& velocity,
                                    typename L::V delta) {
  using V = typename L::V;
  const V carried = carried_velocity<L>(velocity, delta);
  const V t = L::add(L::mul(carried, L::splat(LEARNING_RATE)), L::mul(w, L::splat(DECAY_STEP)));
  velocity = carried;
  return L::sub(w, t);
}

// A fully connected weight w of a unit with step factor `step`, against its input: returns
// w − (step × input + w × 1.0000001e-5).
template <class L>
typename L::V updated_unit_weight(typename L::V w, typename L::V step, typename L::V input) {
  using V = typename L::V;
  const V t = L::mul(step, input);
  const V k = L::mul(w, L::splat(DECAY_STEP));
  return L::sub(w, L::add(t, k));
}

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
