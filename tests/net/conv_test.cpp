/*
 * Checks how a convolution layer is built, which outputs read a given input, and the reference
 * forward, backward and update passes, against values worked by hand or by a second plain loop.
 * Tests that build a layer reset the random generator first, so its weights come from a repeatable
 * sequence. A pass test points the layer's input at a tensor it owns, runs forward and, for
 * gradients, then runs backward with a tensor shaped like the output. Where rounding matters the
 * results are compared bit for bit, so the expected expressions must keep their order of
 * operations.
 */
#include "net/conv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bits.h"
#include "net/random.h"
#include "net/update.h"

namespace {

// The callback sees the flat storage index, not coordinates, and being a plain function pointer it
// accepts only lambdas without captures.
void fill(Tensor& t, float (*value)(int64_t)) {
  for (int64_t k = 0; k < element_count(t); ++k) t.data[k] = value(k);
}

}  // namespace

TEST(ConvOutputRange, CoversTheWindowsThatReadEachInput) {
  random_reset();
  const ConvLayer layer = make_conv_layer(32, 32, 3);
  struct Case {
    int32_t at, first, last;
  };
  // With a window of 5 and 28 outputs per side, input i is read by outputs max(0, i − 4) to
  // min(27, i), both ends included: input 28 gives 24 to 27, and input 2 would give 0 to 2.
  const Case cases[] = {{0, 0, 0},   {1, 0, 1},   {4, 0, 4},  {5, 1, 5},
                        {27, 23, 27}, {28, 24, 27}, {31, 27, 27}};
  for (const Case& c : cases) {
    const OutputRange along_x = output_range(layer, c.at, 0);
    EXPECT_EQ(along_x.x0, c.first) << "x = " << c.at;
    EXPECT_EQ(along_x.x1, c.last) << "x = " << c.at;
    const OutputRange along_y = output_range(layer, 3, c.at);
    EXPECT_EQ(along_y.y0, c.first) << "y = " << c.at;
    EXPECT_EQ(along_y.y1, c.last) << "y = " << c.at;
    EXPECT_EQ(along_y.z0, 0);
    EXPECT_EQ(along_y.z1, 7);
  }
}

TEST(ConvConstruction, ShapesAndFields) {
  random_reset();
  const ConvLayer layer = make_conv_layer(32, 32, 3);
  EXPECT_EQ(layer.kind, LayerKind::Conv);
  EXPECT_EQ(static_cast<int32_t>(layer.kind), 0);
  EXPECT_EQ(layer.stride, 1);
  EXPECT_EQ(layer.window, 5);
  // 32 − 5 + 1 = 28 window positions fit along a side at stride 1.
  EXPECT_EQ(layer.output.width, 28);
  EXPECT_EQ(layer.output.height, 28);
  EXPECT_EQ(layer.output.depth, 8);
  EXPECT_EQ(element_count(layer.input_grad), 32 * 32 * 3);
  ASSERT_EQ(layer.kernels.size(), 8u);
  ASSERT_EQ(layer.kernel_grads.size(), 8u);
  for (const GradTensor& g : layer.kernel_grads) {
    EXPECT_EQ(element_count(g), 75);
    for (int64_t k = 0; k < 75; ++k) EXPECT_EQ(g.data[k].velocity, 0.0f);
  }
}

TEST(ConvConstruction, DrawsSixHundredWeightsXOutermostZInnermost) {
  random_reset();
  const ConvLayer layer = make_conv_layer(32, 32, 3);
  // This is the draw that follows construction; replaying the weights below must arrive at the
  // same one, which catches a constructor that draws too many or too few.
  const int32_t after_layer = random_draw();

  random_reset();
  const float scale = 1.0f / 75.0f;
  for (int32_t k = 0; k < 8; ++k)
    for (int32_t x = 0; x < 5; ++x)
      for (int32_t y = 0; y < 5; ++y)
        for (int32_t z = 0; z < 3; ++z) {
          // Scaling before dividing is part of the expected result: the other order can round
          // differently and fail the bit comparison.
          const float expected = (static_cast<float>(random_draw()) * scale) / 32767.0f;
          ASSERT_TRUE(same_bits(at(layer.kernels[k], x, y, z), expected))
              << "kernel " << k << " (" << x << ", " << y << ", " << z << ")";
          ASSERT_GE(at(layer.kernels[k], x, y, z), 0.0f);
          ASSERT_LE(at(layer.kernels[k], x, y, z), 1.0f / 75.0f);
        }
  EXPECT_EQ(random_draw(), after_layer);  // exactly 600 draws
  // The first draw, 41, lands at (0, 0, 0); the second at (0, 0, 1), not (1, 0, 0).
  EXPECT_SAME_BITS(at(layer.kernels[0], 0, 0, 1), (18467.0f * scale) / 32767.0f);
}

TEST(ConvForward, HandWorkedCase) {
  random_reset();
  ConvLayer layer = make_conv_layer(6, 5, 1);  // output 2 × 1 × 8
  Tensor input = make_tensor(6, 5, 1);
  // With depth 1 and width 6 the flat index runs along a row first, so k % 6 is x.
  fill(input, [](int64_t k) { return static_cast<float>(k % 6); });  // value = column
  for (Tensor& kernel : layer.kernels) fill(kernel, [](int64_t) { return 0.0f; });
  at(layer.kernels[0], 0, 0, 0) = 1.0f;  // picks input (x, y)
  at(layer.kernels[3], 4, 2, 0) = 2.0f;  // 2 × input (x + 4, y + 2)
  at(layer.kernels[3], 1, 4, 0) = -1.0f;
  layer.input = view_of(input);
  conv_forward_ref(layer);
  EXPECT_EQ(at(layer.output, 0, 0, 0), 0.0f);
  EXPECT_EQ(at(layer.output, 1, 0, 0), 1.0f);
  // At output 0 the two weights see columns 4 and 1, giving 8 − 1 = 7; at output 1 they see
  // columns 5 and 2, giving 10 − 2 = 8.
  EXPECT_EQ(at(layer.output, 0, 0, 3), 2.0f * 4.0f - 1.0f);
  EXPECT_EQ(at(layer.output, 1, 0, 3), 2.0f * 5.0f - 2.0f);
  EXPECT_EQ(at(layer.output, 1, 0, 7), 0.0f);
}

TEST(ConvForward, OutputReadsOnlyItsWindow) {
  random_reset();
  ConvLayer layer = make_conv_layer(32, 32, 3);
  Tensor input = make_tensor(32, 32, 3);
  fill(input, [](int64_t) { return 0.0f; });
  // The view is set once; the later write to the input tensor reaches the second forward pass
  // through it.
  layer.input = view_of(input);
  conv_forward_ref(layer);
  for (int64_t k = 0; k < element_count(layer.output); ++k) ASSERT_EQ(layer.output.data[k], 0.0f);

  at(input, 31, 31, 2) = 1.0f;  // only output (27, 27, k) covers it
  conv_forward_ref(layer);
  for (int32_t k = 0; k < 8; ++k)
    for (int32_t x = 0; x < 28; ++x)
      for (int32_t y = 0; y < 28; ++y) {
        // Output 27 starts its window at input 27, so input 31 falls under weight index 31 − 27 =
        // 4 on both axes.
        const float expected = x == 27 && y == 27 ? at(layer.kernels[k], 4, 4, 2) : 0.0f;
        ASSERT_EQ(at(layer.output, x, y, k), expected);
      }
}

TEST(ConvBackward, DeltasAreClearedNotAccumulated) {
  random_reset();
  ConvLayer layer = make_conv_layer(9, 8, 2);
  Tensor input = make_tensor(9, 8, 2);
  fill(input, [](int64_t k) { return static_cast<float>((k * 7) % 11) / 11.0f; });
  Tensor next = make_tensor(5, 4, 8);
  fill(next, [](int64_t k) { return static_cast<float>((k * 5) % 13) / 13.0f - 0.5f; });
  layer.input = view_of(input);
  conv_forward_ref(layer);
  conv_backward_ref(layer, next);
  // These snapshots must hold their own elements, or the second backward pass would overwrite them
  // and the comparison would prove nothing.
  std::vector<GradTensor> once = layer.kernel_grads;
  const Tensor grad_once = layer.input_grad;
  conv_backward_ref(layer, next);
  for (size_t k = 0; k < once.size(); ++k)
    for (int64_t e = 0; e < element_count(once[k]); ++e)
      ASSERT_SAME_BITS(layer.kernel_grads[k].data[e].delta, once[k].data[e].delta);
  EXPECT_TRUE(same_bits(layer.input_grad.data.get(), grad_once.data.get(), 9 * 8 * 2));
}

TEST(ConvBackward, KernelDeltaIsInputTimesGradientSummedXOuter) {
  random_reset();
  ConvLayer layer = make_conv_layer(6, 5, 1);  // output 2 × 1 × 8
  Tensor input = make_tensor(6, 5, 1);
  fill(input, [](int64_t k) { return 0.1f * static_cast<float>(k + 1); });
  Tensor next = make_tensor(2, 1, 8);
  fill(next, [](int64_t k) { return static_cast<float>(k) - 3.5f; });
  layer.input = view_of(input);
  conv_forward_ref(layer);
  conv_backward_ref(layer, next);
  // Weight (u, v) of kernel k sees input (u, v) through output 0 first, then (u + 1, v)
  // through output 1: input x outermost.
  for (int32_t k = 0; k < 8; ++k)
    for (int32_t u = 0; u < 5; ++u)
      for (int32_t v = 0; v < 5; ++v) {
        // Adding 0.0f stands for a sum that starts from a cleared delta.
        float expected = at(input, u, v, 0) * at(next, 0, 0, k) + 0.0f;
        expected = at(input, u + 1, v, 0) * at(next, 1, 0, k) + expected;
        ASSERT_SAME_BITS(at(layer.kernel_grads[k], u, v, 0).delta, expected);
      }
  // Input (5, 0) is covered only by output 1: its gradient is Σ_k K_k(4, 0) × next(1, 0, k).
  float expected = 0.0f;
  // The kernels are summed in ascending order because float addition is not associative and the
  // result is compared by bits.
  for (int32_t k = 0; k < 8; ++k) expected += at(layer.kernels[k], 4, 0, 0) * at(next, 1, 0, k);
  EXPECT_SAME_BITS(at(layer.input_grad, 5, 0, 0), expected);
}

TEST(ConvUpdate, FollowsTheMomentumAndDecayFormulaBitForBit) {
  struct Case {
    float weight, delta, velocity;
  };
  const Case cases[] = {
      {0.0123f, 0.0f, 0.0f},   // decay alone: w − w × 1.0000001e-5
      {0.0123f, 0.37f, 0.0f},  // first step: velocity becomes delta
      {-0.75f, -1.25f, 0.3f},
      {3.0e-3f, 2.0e-7f, -4.0e-2f},
  };
  random_reset();
  ConvLayer layer = make_conv_layer(5, 5, 1);
  for (const Case& c : cases) {
    at(layer.kernels[2], 1, 3, 0) = c.weight;
    // Weight, delta and velocity are all replaced for each case, so nothing carries over from the
    // previous one.
    at(layer.kernel_grads[2], 1, 3, 0) = GradPair{c.delta, c.velocity};
    conv_update_ref(layer);
    const float momentum = c.velocity * 0.6f;
    const float corrected = momentum + c.delta;
    const float step = corrected * 0.01f;
    const float decay = c.weight * std::bit_cast<float>(0x3727C5ADu);
    // Step and decay are added before the subtraction, as w − step − decay could round
    // differently. In the second case velocity becomes 0.37, the step is 0.0037, decay is about
    // 1.23e-7, and the weight ends near 0.0086.
    const float t = step + decay;
    EXPECT_SAME_BITS(at(layer.kernels[2], 1, 3, 0), c.weight - t);
    EXPECT_SAME_BITS(at(layer.kernel_grads[2], 1, 3, 0).velocity, corrected);
    // The update leaves delta as it was; clearing it belongs to the next backward pass.
    EXPECT_SAME_BITS(at(layer.kernel_grads[2], 1, 3, 0).delta, c.delta);
  }
}

TEST(UpdateConstants, AreTheStatedBitPatterns) {
  EXPECT_EQ(bits_of(LEARNING_RATE), 0x3C23D70Au);
  EXPECT_EQ(bits_of(MOMENTUM), 0x3F19999Au);
  EXPECT_EQ(bits_of(DECAY_STEP), 0x3727C5ADu);
  EXPECT_NE(bits_of(DECAY_STEP), bits_of(1e-5f));  // the float just above 1e-5
}
