// Every pass must round each product before adding it. These cases are chosen so that a
// fused multiply-add gives other bits: building with contraction breaks them.
#include <gtest/gtest.h>

#include <cmath>

#include "bits.h"
#include "net/conv.h"
#include "net/update.h"
#include "net/fc.h"
#include "net/random.h"

namespace {

float rounded_product(float a, float b) {
  volatile float p = a * b;
  return p;
}

struct MulAdd {
  float a, b, c;
};

// a × b + c whose fused and unfused results differ, with a × b of magnitude near c.
MulAdd fusion_sensitive(float b) {
  for (uint32_t k = 1;; ++k) {
    const float a = 1.0f + static_cast<float>(k) * 1.1920929e-7f * 37.0f;
    const float c = -rounded_product(a, b) * (1.0f + static_cast<float>(k % 7) * 1.1920929e-7f);
    if (std::fma(a, b, c) != rounded_product(a, b) + c) return MulAdd{a, b, c};
  }
}

}  // namespace

TEST(Rounding, ConvForwardRoundsEachProduct) {
  const MulAdd v = fusion_sensitive(0.3f);
  random_reset();
  ConvLayer layer = make_conv_layer(5, 5, 1);
  Tensor input = make_tensor(5, 5, 1);
  for (int64_t k = 0; k < 25; ++k) input.data[k] = 0.0f;
  for (Tensor& kernel : layer.kernels)
    for (int64_t k = 0; k < 25; ++k) kernel.data[k] = 0.0f;
  at(input, 0, 0, 0) = v.c;  // visited first: the sum becomes c exactly
  at(layer.kernels[0], 0, 0, 0) = 1.0f;
  at(input, 0, 1, 0) = v.a;
  at(layer.kernels[0], 0, 1, 0) = v.b;
  layer.input = view_of(input);
  conv_forward(layer);
  EXPECT_SAME_BITS(at(layer.output, 0, 0, 0), rounded_product(v.a, v.b) + v.c);
  EXPECT_NE(bits_of(at(layer.output, 0, 0, 0)), bits_of(std::fma(v.a, v.b, v.c)));
}

TEST(Rounding, FcForwardRoundsEachProduct) {
  const MulAdd v = fusion_sensitive(0.7f);
  random_reset();
  FcLayer layer = make_fc_layer(1, 1, 2, 1);
  Tensor input = make_tensor(1, 1, 2);
  input.data[0] = v.c;
  input.data[1] = v.a;
  layer.weights.data[0] = 1.0f;
  layer.weights.data[1] = v.b;
  layer.input = view_of(input);
  fc_forward(layer);
  EXPECT_SAME_BITS(layer.pre_activation[0], rounded_product(v.a, v.b) + v.c);
  EXPECT_NE(bits_of(layer.pre_activation[0]), bits_of(std::fma(v.a, v.b, v.c)));
}

TEST(Rounding, ConvUpdateRoundsTheMomentumProduct) {
  const MulAdd v = fusion_sensitive(MOMENTUM);  // velocity × 0.6 + delta
  random_reset();
  ConvLayer layer = make_conv_layer(5, 5, 1);
  at(layer.kernel_grads[0], 0, 0, 0) = GradPair{v.c, v.a};
  conv_update(layer);
  EXPECT_SAME_BITS(at(layer.kernel_grads[0], 0, 0, 0).velocity, rounded_product(v.a, v.b) + v.c);
  EXPECT_NE(bits_of(at(layer.kernel_grads[0], 0, 0, 0).velocity), bits_of(std::fma(v.a, v.b, v.c)));
}

TEST(Rounding, FcUpdateRoundsTheStepBeforeAddingTheDecay) {
  // t + k with t = q × input: fused, q × input would not be rounded before adding k.
  random_reset();
  FcLayer layer = make_fc_layer(1, 1, 1, 1);
  Tensor input = make_tensor(1, 1, 1);
  layer.input = view_of(input);
  layer.unit_grads[0] = GradPair{1.0f, 0.0f};  // q = 0.01
  const float q = rounded_product(1.0f, LEARNING_RATE);
  for (uint32_t k = 1;; ++k) {
    const float w = 0.5f + static_cast<float>(k) * 3.7e-6f;
    const float decay = rounded_product(w, DECAY_STEP);
    const float x = w * 0.5f / q * (1.0f + static_cast<float>(k % 5) * 1.1920929e-7f);
    const float fused = w - std::fma(q, x, decay);
    if (fused == w - (rounded_product(q, x) + decay)) continue;
    input.data[0] = x;
    layer.weights.data[0] = w;
    layer.unit_grads[0] = GradPair{1.0f, 0.0f};
    fc_update(layer);
    EXPECT_SAME_BITS(layer.weights.data[0], w - (rounded_product(q, x) + decay));
    EXPECT_NE(bits_of(layer.weights.data[0]), bits_of(fused));
    break;
  }
}
