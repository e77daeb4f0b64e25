// Small four-layer networks (conv, rectifier, pooling, fully connected) with deterministic
// inputs, for tests that run whole steps.
#pragma once

#include <cstdint>

#include "net/conv.h"
#include "net/fc.h"
#include "net/four_layer_network.h"
#include "net/tensor.h"

// Deterministic values in [low, high) without touching the process-wide generator.
class TestValues {
 public:
  explicit TestValues(uint32_t seed) : state_(seed) {}
  float next(float low, float high) {
    state_ = state_ * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<float>(state_ >> 8) / 16777216.0f;
  }

 private:
  uint32_t state_;
};

inline Tensor test_tensor(int32_t width, int32_t height, int32_t depth, TestValues& values,
                          float low, float high) {
  Tensor t = make_tensor(width, height, depth);
  for (int64_t k = 0; k < element_count(t); ++k) t.data[k] = values.next(low, high);
  return t;
}

inline Network four_layer_network(int32_t width, int32_t height, int32_t depth, int32_t outputs) {
  Network network;
  append_four_layers(network, width, height, depth, outputs);
  return network;
}

inline ConvLayer& conv_of(Network& n) { return static_cast<ConvLayer&>(*n.layers[0]); }
inline FcLayer& fc_of(Network& n) { return static_cast<FcLayer&>(*n.layers[3]); }
