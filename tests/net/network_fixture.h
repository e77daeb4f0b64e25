// Small four-layer networks (conv, rectifier, pooling, fully connected) with deterministic
// inputs, for tests that run whole steps.
#pragma once

#include <cstdint>

#include "net/conv.h"
#include "net/fc.h"
#include "net/pool.h"
#include "net/relu.h"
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
  ConvLayer conv = make_conv_layer(width, height, depth);
  const Tensor& c = conv.output;
  ReluLayer relu = make_relu_layer(c.width, c.height, c.depth);
  PoolLayer pool = make_pool_layer(c.width, c.height, c.depth);
  const Tensor& p = pool.output;
  FcLayer fc = make_fc_layer(p.width, p.height, p.depth, outputs);
  append_layer(network, std::move(conv));
  append_layer(network, std::move(relu));
  append_layer(network, std::move(pool));
  append_layer(network, std::move(fc));
  return network;
}

inline ConvLayer& conv_of(Network& n) { return static_cast<ConvLayer&>(*n.layers[0]); }
inline FcLayer& fc_of(Network& n) { return static_cast<FcLayer&>(*n.layers[3]); }
