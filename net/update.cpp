#include "net/update.h"

void update_kernel_weights(float* weights, GradPair* pairs, int64_t count) {
  for (int64_t e = 0; e < count; ++e) {
    GradPair& p = pairs[e];
    const float t = (p.velocity * MOMENTUM + p.delta) * LEARNING_RATE + weights[e] * DECAY_STEP;
    weights[e] = weights[e] - t;
    p.velocity = p.velocity * MOMENTUM + p.delta;
  }
}

float unit_step(const GradPair& unit) { return (unit.velocity * MOMENTUM + unit.delta) * LEARNING_RATE; }

void update_unit_weights(float* weights, const float* inputs, int64_t count, float step) {
  for (int64_t s = 0; s < count; ++s) {
    const float t = step * inputs[s];
    const float k = weights[s] * DECAY_STEP;
    weights[s] = weights[s] - (t + k);
  }
}

void carry_velocity(GradPair& unit) { unit.velocity = unit.velocity * MOMENTUM + unit.delta; }
