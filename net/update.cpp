/*
 * Runs the update templates one float at a time. Convolution weights carry their velocity in the
 * same pass, while a fully connected unit takes unit_step, then update_unit_weights, then
 * carry_velocity.
 */
#include "net/update.h"

namespace {

// One float a lane.
struct OneLane {
  using V = float;
  static float splat(float value) { return value; }
  static float add(float a, float b) { return a + b; }
  static float sub(float a, float b) { return a - b; }
  static float mul(float a, float b) { return a * b; }
};

}  // namespace

void update_kernel_weights(float* weights, GradPair* pairs, int64_t count) {
  for (int64_t e = 0; e < count; ++e)
    weights[e] = updated_kernel_weight<OneLane>(weights[e], pairs[e].velocity, pairs[e].delta);
}

// Leaves the velocity as it was. With velocity 1 and delta 0.5 the step is 0.011; carrying first
// would make it 0.0116.
float unit_step(const GradPair& unit) {
  return carried_velocity<OneLane>(unit.velocity, unit.delta) * LEARNING_RATE;
}

void update_unit_weights(float* weights, const float* inputs, int64_t count, float step) {
  for (int64_t s = 0; s < count; ++s)
    weights[s] = updated_unit_weight<OneLane>(weights[s], step, inputs[s]);
}

void carry_velocity(GradPair& unit) {
  unit.velocity = carried_velocity<OneLane>(unit.velocity, unit.delta);
}
