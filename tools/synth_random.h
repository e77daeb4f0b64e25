// The data generator's own random numbers (SplitMix64), apart from the process-wide
// generator of the networks: a seed gives the same pictures on every platform.
#pragma once

#include <cstdint>

struct SynthRandom {
  uint64_t state;
};

inline uint64_t synth_next(SynthRandom& random) {
  random.state += 0x9E3779B97F4A7C15u;
  uint64_t z = random.state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// A whole number in low..high, both included (high − low below 2^32).
inline int32_t synth_between(SynthRandom& random, int32_t low, int32_t high) {
  const uint64_t span = static_cast<uint64_t>(int64_t{high} - low + 1);
  return low + static_cast<int32_t>(((synth_next(random) >> 32) * span) >> 32);
}
