// Helpers for the classifier tests: weight comparison, tiny networks and samples, and the
// generator's state after a number of draws.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bits.h"
#include "classifier/bank.h"
#include "classifier/build_network.h"
#include "net/conv.h"
#include "net/fc.h"
#include "net/random.h"

inline ConvLayer& conv_of(Network& network) { return static_cast<ConvLayer&>(*network.layers[0]); }
inline FcLayer& fc_of(Network& network) { return static_cast<FcLayer&>(*network.layers.back()); }

// Every weight of every conv and fully connected layer, in layer order.
inline std::vector<float> weights_of(Network& network) {
  std::vector<float> weights;
  for (LayerPtr& layer : network.layers) {
    if (layer->kind == LayerKind::Conv)
      for (const Tensor& kernel : static_cast<ConvLayer&>(*layer).kernels)
        weights.insert(weights.end(), kernel.data.get(), kernel.data.get() + element_count(kernel));
    if (layer->kind == LayerKind::FullyConnected) {
      const Tensor& w = static_cast<FcLayer&>(*layer).weights;
      weights.insert(weights.end(), w.data.get(), w.data.get() + element_count(w));
    }
  }
  return weights;
}

inline ::testing::AssertionResult same_weights(Network& actual, Network& expected) {
  const std::vector<float> a = weights_of(actual);
  const std::vector<float> e = weights_of(expected);
  if (a.size() != e.size())
    return ::testing::AssertionFailure() << a.size() << " weights, expected " << e.size();
  return same_bits(a.data(), e.data(), static_cast<int64_t>(a.size()));
}

// One fully connected layer from a 1 × 1 × 1 input to one output, with weight `weight`.
inline Network tiny_network(float weight) {
  Network network;
  FcLayer fc = make_fc_layer(1, 1, 1, 1);
  fc.weights.data[0] = weight;
  append_layer(network, std::move(fc));
  return network;
}

inline Sample tiny_sample(float input, float target) {
  Sample sample{make_tensor(1, 1, 1), make_tensor(1, 1, 1)};
  sample.input.data[0] = input;
  sample.target.data[0] = target;
  return sample;
}

// The number the generator gives after `draws` draws from its start.
inline int32_t draw_after(int64_t draws) {
  random_reset();
  for (int64_t k = 0; k < draws; ++k) random_draw();
  return random_draw();
}

// A built bank whose fully connected weights are all `weight`. With 0 every output is 0.5,
// so every picture is named (0, 0) at 50 %.
inline std::unique_ptr<NetworkBank> uniform_bank(float weight) {
  auto bank = std::make_unique<NetworkBank>();
  random_reset();
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    build_network((*bank)[index], index, 32, 32, 3);
    Tensor& w = fc_of((*bank)[index]).weights;
    for (int64_t k = 0; k < element_count(w); ++k) w.data[k] = weight;
  }
  return bank;
}

// A bank with its initial random weights, as the program builds it before training.
inline std::unique_ptr<NetworkBank> untrained_bank() {
  auto bank = std::make_unique<NetworkBank>();
  random_reset();
  for (int32_t index = 0; index < NETWORK_COUNT; ++index)
    build_network((*bank)[index], index, 32, 32, 3);
  return bank;
}
