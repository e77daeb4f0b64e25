/*
 * Pins the reference fully connected layer to exact float bits, from drawing its weights through
 * the forward, backward and update passes. Where a result is not a plain constant, the test
 * recomputes it with the same operations in the same order, since regrouping can change the last
 * bit. The passes work in place on one layer: forward fills the outputs, backward turns them into
 * unit deltas, and update turns deltas into velocities and new weights. Construction draws from a
 * shared generator, so tests reset it first.
 */
#include "net/fc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bits.h"
#include "net/random.h"

namespace {

// An fc layer over a W × H × D input whose weights and input are set by the test. Over a
// W × 1 × 1 input the steps' order is the input's, so w(m, n) is at(weights, m, n, 0).
struct FcFixture {
  FcLayer layer;
  Tensor input;
  Tensor next;

  FcFixture(int32_t width, int32_t height, int32_t depth, int32_t outputs)
      : layer(make_fc_layer(width, height, depth, outputs)),
        input(make_tensor(width, height, depth)),
        next(make_tensor(outputs, 1, 1)) {
    for (int64_t k = 0; k < element_count(input); ++k) input.data[k] = 0.0f;
    for (int64_t k = 0; k < element_count(next); ++k) next.data[k] = 0.0f;
    // The layer reads the fixture's tensor through this view, so a test can fill input after
    // construction and the passes still see the values.
    layer.input = view_of(input);
  }
};

}  // namespace

TEST(FcConstruction, DrawsOutputByOutput) {
  random_reset();
  const FcLayer layer = make_fc_layer(14, 14, 8, 5);
  // One extra draw marks where construction left the generator; the replay below must arrive at
  // the same number.
  const int32_t after_layer = random_draw();
  EXPECT_EQ(static_cast<int32_t>(layer.kind), 1);
  EXPECT_EQ(layer.weights.width, 1568);
  EXPECT_EQ(layer.weights.height, 5);
  EXPECT_EQ(layer.output.width, 5);
  EXPECT_EQ(layer.pre_activation.size(), 5u);
  EXPECT_EQ(layer.unit_grads.size(), 5u);

  random_reset();
  const float scale = std::bit_cast<float>(0x400C9F41u) / 1568.0f;
  for (int32_t n = 0; n < 5; ++n)
    for (int32_t m = 0; m < 1568; ++m) {
      // Outputs are the outer loop, so all 14 × 14 × 8 = 1568 weights of one output are drawn
      // before the next begins. Multiplying by scale before dividing matters, as another grouping
      // can round differently.
      const float expected = (static_cast<float>(random_draw()) * scale) / 32767.0f;
      ASSERT_SAME_BITS(layer.weights.data[fc_weight_index(layer, m, n)], expected)
          << "w(" << m << ", " << n << ")";
    }
  EXPECT_EQ(random_draw(), after_layer);  // exactly 1568 × 5 draws
  // The first draw is 41: w(0, 0); draw 1,569 becomes w(0, 1).
  EXPECT_SAME_BITS(at(layer.weights, 0, 0, 0), (41.0f * scale) / 32767.0f);
}

TEST(FcConstruction, TwentyOutputsDrawTwentyRows) {
  random_reset();
  const FcLayer layer = make_fc_layer(14, 14, 8, 20);
  const int32_t after_layer = random_draw();
  random_reset();
  for (int k = 0; k < 1568 * 20; ++k) random_draw();
  EXPECT_EQ(random_draw(), after_layer);
  float lowest = 1.0f, highest = 0.0f;
  for (int64_t k = 0; k < element_count(layer.weights); ++k) {
    lowest = std::min(lowest, layer.weights.data[k]);
    highest = std::max(highest, layer.weights.data[k]);
  }
  EXPECT_GE(lowest, 0.0f);
  EXPECT_LE(highest, std::bit_cast<float>(0x400C9F41u) / 1568.0f);
}

TEST(FcSigmoid, SaturatesExactly) {
  struct Case {
    float sum, output;
  };
  // For 1 / (1 + e^-x) in float, e^-17 ≈ 4.1e-8 is under half the spacing above 1 (about 6.0e-8),
  // so the sum rounds to 1, while e^-16 ≈ 1.1e-7 still counts. At the low end e^89 overflows to
  // infinity and gives 0, while e^88 ≈ 1.7e38 is finite.
  const Case cases[] = {
      {0.0f, 0.5f},   {17.0f, 1.0f},  {30.0f, 1.0f},  {-89.0f, 0.0f},
      {-200.0f, 0.0f}, {std::numeric_limits<float>::infinity(), 1.0f},
  };
  for (const Case& c : cases) EXPECT_SAME_BITS(fc_sigmoid(c.sum), c.output) << "sum " << c.sum;
  EXPECT_LT(fc_sigmoid(16.0f), 1.0f);
  EXPECT_GT(fc_sigmoid(-88.0f), 0.0f);
}

TEST(FcBackward, SaturatedOutputsStoreZeroDelta) {
  random_reset();
  FcFixture f(2, 1, 1, 3);
  f.input.data[0] = 1.0f;
  for (int64_t k = 0; k < element_count(f.layer.weights); ++k) f.layer.weights.data[k] = 0.0f;
  at(f.layer.weights, 0, 0, 0) = 17.0f;
  at(f.layer.weights, 0, 1, 0) = -89.0f;
  fc_forward_ref(f.layer);
  EXPECT_SAME_BITS(f.layer.output.data[0], 1.0f);
  EXPECT_SAME_BITS(f.layer.output.data[1], 0.0f);
  EXPECT_SAME_BITS(f.layer.output.data[2], 0.5f);
  // A large incoming gradient shows that the zeros come from the factor (1 − s) × s; the
  // unsaturated unit gives 0.25 × 123 = 30.75.
  for (int k = 0; k < 3; ++k) f.next.data[k] = 123.0f;
  fc_backward_ref(f.layer, f.next);
  EXPECT_SAME_BITS(f.layer.unit_grads[0].delta, 0.0f);
  EXPECT_SAME_BITS(f.layer.unit_grads[1].delta, 0.0f);
  EXPECT_SAME_BITS(f.layer.unit_grads[2].delta, 0.25f * 123.0f);
}

TEST(FcForward, SumsDepthInnermostNotInMemoryOrder) {
  // Input 2 × 1 × 2: memory order is (0,0,0) (1,0,0) (0,0,1) (1,0,1); the sum visits
  // (0,0,0) (0,0,1) (1,0,0) (1,0,1). In loop order 1e8 − 1e8 cancels before the 1 is
  // added; in memory order the 1 is absorbed by 1e8 first.
  random_reset();
  FcFixture f(2, 1, 2, 1);
  at(f.input, 0, 0, 0) = 1.0e8f;
  at(f.input, 1, 0, 0) = 1.0f;
  at(f.input, 0, 0, 1) = -1.0e8f;
  at(f.input, 1, 0, 1) = 0.0f;
  // With weights of one the products are the inputs themselves, so only the summing order can
  // change the result.
  for (int64_t k = 0; k < 4; ++k) f.layer.weights.data[k] = 1.0f;
  fc_forward_ref(f.layer);
  EXPECT_SAME_BITS(f.layer.pre_activation[0], 1.0f);  // memory order would give 0
  EXPECT_SAME_BITS(f.layer.output.data[0], fc_sigmoid(1.0f));
}

TEST(FcBackward, InputGradientIsClearedThenSummedOverOutputs) {
  random_reset();
  FcFixture f(3, 1, 1, 2);
  for (int64_t k = 0; k < 3; ++k) f.input.data[k] = 0.5f * static_cast<float>(k);
  fc_forward_ref(f.layer);
  f.next.data[0] = 0.75f;
  f.next.data[1] = -2.0f;
  for (int64_t k = 0; k < 3; ++k) f.layer.input_grad.data[k] = 1.0e6f;  // stale values
  fc_backward_ref(f.layer, f.next);
  float d[2];
  for (int n = 0; n < 2; ++n) {
    const float s = f.layer.output.data[n];
    d[n] = ((1.0f - s) * s) * f.next.data[n];
    EXPECT_SAME_BITS(f.layer.unit_grads[n].delta, d[n]);
  }
  for (int32_t m = 0; m < 3; ++m) {
    // The leading 0.0f is the cleared gradient, and outputs are added in order, 0 then 1; the
    // input's own value plays no part.
    const float expected = (0.0f + at(f.layer.weights, m, 0, 0) * d[0]) + at(f.layer.weights, m, 1, 0) * d[1];
    EXPECT_SAME_BITS(f.layer.input_grad.data[m], expected);
  }
}

TEST(FcUpdate, MomentumPerUnitTimesInputPlusDecay) {
  random_reset();
  FcFixture f(3, 1, 1, 2);
  f.input.data[0] = 0.0f;  // this weight only decays
  f.input.data[1] = 0.8f;
  f.input.data[2] = -1.5f;
  f.layer.unit_grads[0] = GradPair{0.2f, 0.0f};
  f.layer.unit_grads[1] = GradPair{-0.05f, 0.9f};
  const Tensor before = f.layer.weights;
  fc_update_ref(f.layer);
  for (int32_t n = 0; n < 2; ++n) {
    const GradPair g = n == 0 ? GradPair{0.2f, 0.0f} : GradPair{-0.05f, 0.9f};
    // For unit 1 this is 0.9 × 0.6 − 0.05 = 0.49, so q = 0.0049 and the input 0.8 gives t =
    // 0.00392.
    const float b = g.velocity * 0.6f + g.delta;
    const float q = b * 0.01f;
    for (int32_t m = 0; m < 3; ++m) {
      const float w = at(before, m, n, 0);
      const float t = q * f.input.data[m];
      const float k = w * std::bit_cast<float>(0x3727C5ADu);
      // Step and decay are added before the single subtraction; (w − t) − k could round
      // differently.
      EXPECT_SAME_BITS(at(f.layer.weights, m, n, 0), w - (t + k)) << "w(" << m << ", " << n << ")";
    }
    EXPECT_SAME_BITS(f.layer.unit_grads[n].velocity, b);
  }
  EXPECT_SAME_BITS(f.layer.unit_grads[0].velocity, 0.2f);  // first update: velocity = delta
  const float w0 = at(before, 0, 0, 0);
  EXPECT_SAME_BITS(at(f.layer.weights, 0, 0, 0), w0 - (0.0f + w0 * std::bit_cast<float>(0x3727C5ADu)));
}
