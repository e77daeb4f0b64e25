/*
 * Runs the reference rectifier and pooling passes on chosen inputs with known results, comparing
 * bits where a signed zero or NaN matters. Each pass test points layer.input at a tensor that must
 * outlive both calls, runs the forward pass, then hands the backward pass a gradient for the
 * layer's output. The remaining tests check pooling geometry alone: output sizes and the block
 * each input belongs to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "bits.h"
#include "net/pool.h"
#include "net/relu.h"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

}  // namespace

TEST(Relu, PassesNonNegativesNaNAndNegativeZero) {
  struct Case {
    float input, output, grad_through;  // grad_through: 1 if the gradient passes
  };
  // Only inputs below zero are cut off. NaN and −0 are not below zero, so they pass with their
  // bits unchanged, while the smallest negative denormal is and gives +0.
  const Case cases[] = {
      {-0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f},  {-0.0f, -0.0f, 1.0f}, {2.5f, 2.5f, 1.0f},
      {NaN, NaN, 1.0f},    {-INF, 0.0f, 0.0f}, {INF, INF, 1.0f},
      {-std::numeric_limits<float>::denorm_min(), 0.0f, 0.0f},
  };
  const int32_t n = static_cast<int32_t>(std::size(cases));
  ReluLayer layer = make_relu_layer(1, 1, n);
  // Pins the number behind kind, so renumbering the layer kinds fails here.
  EXPECT_EQ(static_cast<int32_t>(layer.kind), 2);
  Tensor input = make_tensor(1, 1, n);
  Tensor next = make_tensor(1, 1, n);
  for (int32_t z = 0; z < n; ++z) {
    at(input, 0, 0, z) = cases[z].input;
    // Gradients run from 3 to 10, one value per channel, so one taken from the wrong channel
    // shows: 2.5 at z = 3 must receive 6.
    at(next, 0, 0, z) = 3.0f + static_cast<float>(z);
  }
  layer.input = view_of(input);
  relu_forward_ref(layer);
  relu_backward_ref(layer, next);
  for (int32_t z = 0; z < n; ++z) {
    EXPECT_SAME_BITS(at(layer.output, 0, 0, z), cases[z].output) << "input " << cases[z].input;
    const float grad = cases[z].grad_through != 0.0f ? at(next, 0, 0, z) : 0.0f;
    EXPECT_SAME_BITS(at(layer.input_grad, 0, 0, z), grad) << "input " << cases[z].input;
  }
}

TEST(PoolOutputRange, EachInputFallsInOneBlock) {
  const PoolLayer layer = make_pool_layer(28, 28, 8);
  EXPECT_EQ(static_cast<int32_t>(layer.kind), 3);
  EXPECT_EQ(layer.output.width, 14);
  EXPECT_EQ(layer.output.height, 14);
  EXPECT_EQ(layer.output.depth, 8);
  struct Case {
    int32_t at, block;
  };
  const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {26, 13}, {27, 13}};
  for (const Case& c : cases) {
    // The two axes get different positions, so swapping them shows: x = 2 lies in block 1, y = 25
    // in block 12. Both bounds of a range are inclusive, hence z from 0 to 7 for eight channels.
    const OutputRange r = output_range(layer, c.at, 27 - c.at);
    EXPECT_EQ(r.x0, c.block);
    EXPECT_EQ(r.x1, c.block);
    EXPECT_EQ(r.y0, (27 - c.at) / 2);
    EXPECT_EQ(r.y1, (27 - c.at) / 2);
    EXPECT_EQ(r.z0, 0);
    EXPECT_EQ(r.z1, 7);
  }
  for (int32_t x = 0; x < 28; ++x) EXPECT_EQ(output_range(layer, x, 0).x0, x / 2);
}

TEST(PoolConstruction, OutputSizeTruncates) {
  // 7 / 2 gives 3 and 5 / 2 gives 2: the last column and row fill no block.
  const PoolLayer odd = make_pool_layer(7, 5, 2);
  EXPECT_EQ(odd.output.width, 3);
  EXPECT_EQ(odd.output.height, 2);
  EXPECT_EQ(odd.output.depth, 2);
}

// One 2 × 2 × 1 block per case: its four inputs (i outer, j inner: (0,0) (0,1) (1,0) (1,1)),
// the maximum, and which inputs get the block's gradient.
TEST(PoolBlock, MaximumAndGradientRouting) {
  struct Case {
    const char* what;
    float in[4];
    float max;
    bool routed[4];
  };
  // The maximum starts at POOL_START and only a strictly greater input replaces it, so NaN and
  // −INF never do, and a later 0 does not displace −0. Every input equal to the result then gets
  // the whole gradient, not a share of it; −0 and 0 compare equal, so both do.
  const Case cases[] = {
      {"distinct", {0.1f, 0.7f, 0.3f, -2.0f}, 0.7f, {false, true, false, false}},
      {"four equal", {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, {true, true, true, true}},
      {"two tied", {0.5f, 0.2f, 0.5f, 0.1f}, 0.5f, {true, false, true, false}},
      {"negatives", {-3.0f, -1.5f, -2.0f, -7.0f}, -1.5f, {false, true, false, false}},
      {"NaN never wins", {NaN, 0.25f, NaN, -1.0f}, 0.25f, {false, true, false, false}},
      {"all NaN", {NaN, NaN, NaN, NaN}, POOL_START, {false, false, false, false}},
      {"minus infinities", {-INF, -INF, -INF, -INF}, POOL_START, {false, false, false, false}},
      {"start value itself", {POOL_START, -INF, NaN, POOL_START}, POOL_START,
       {true, false, false, true}},
      {"negative zero first", {-0.0f, 0.0f, -1.0f, -1.0f}, -0.0f, {true, true, false, false}},
  };
  for (const Case& c : cases) {
    PoolLayer layer = make_pool_layer(2, 2, 1);
    Tensor input = make_tensor(2, 2, 1);
    at(input, 0, 0, 0) = c.in[0];
    at(input, 0, 1, 0) = c.in[1];
    at(input, 1, 0, 0) = c.in[2];
    at(input, 1, 1, 0) = c.in[3];
    Tensor next = make_tensor(1, 1, 1);
    next.data[0] = -4.5f;
    layer.input = view_of(input);
    pool_forward_ref(layer);
    pool_backward_ref(layer, next);
    EXPECT_SAME_BITS(layer.output.data[0], c.max) << c.what;
    const int32_t xs[] = {0, 0, 1, 1}, ys[] = {0, 1, 0, 1};
    for (int e = 0; e < 4; ++e) {
      // 0 × −4.5 is −0, and 0 + −0 is +0.
      const float expected = c.routed[e] ? -4.5f : 0.0f;
      EXPECT_SAME_BITS(at(layer.input_grad, xs[e], ys[e], 0), expected) << c.what << " input " << e;
    }
  }
}

// Losing inputs get 0 times the gradient rather than a plain zero, which differs once the gradient
// is infinite. Input 3 at (1, 1) wins and gets INF itself.
TEST(PoolBlock, NonFiniteGradientReachesTheLosersAsNaN) {
  PoolLayer layer = make_pool_layer(2, 2, 1);
  Tensor input = make_tensor(2, 2, 1);
  for (int k = 0; k < 4; ++k) input.data[k] = static_cast<float>(k);
  Tensor next = make_tensor(1, 1, 1);
  next.data[0] = INF;
  layer.input = view_of(input);
  pool_forward_ref(layer);
  pool_backward_ref(layer, next);
  EXPECT_SAME_BITS(at(layer.input_grad, 1, 1, 0), INF);
  EXPECT_TRUE(std::isnan(at(layer.input_grad, 0, 0, 0)));  // 0 × ∞
}

TEST(Pool, GradientStaysInItsChannelAndBlock) {
  PoolLayer layer = make_pool_layer(28, 28, 8);
  Tensor input = make_tensor(28, 28, 8);
  // 10007 is prime and the 6272 indices stay below it, so no two inputs are equal and each block
  // has a single winner.
  for (int64_t k = 0; k < element_count(input); ++k)
    input.data[k] = static_cast<float>((k * 7919) % 10007);  // distinct within every block
  Tensor next = make_tensor(14, 14, 8);
  // Values 1 to 1568 are distinct and nonzero, so a gradient from another block or channel shows,
  // and a routed one cannot pass for a loser's 0.
  for (int64_t k = 0; k < element_count(next); ++k) next.data[k] = 1.0f + static_cast<float>(k);
  layer.input = view_of(input);
  pool_forward_ref(layer);
  EXPECT_EQ(at(layer.output, 13, 13, 5),
            std::max({at(input, 26, 26, 5), at(input, 26, 27, 5), at(input, 27, 26, 5),
                      at(input, 27, 27, 5)}));
  pool_backward_ref(layer, next);
  for (int32_t z = 0; z < 8; ++z)
    for (int32_t x = 0; x < 28; ++x)
      for (int32_t y = 0; y < 28; ++y) {
        const bool is_max = at(input, x, y, z) == at(layer.output, x / 2, y / 2, z);
        ASSERT_EQ(at(layer.input_grad, x, y, z), is_max ? at(next, x / 2, y / 2, z) : 0.0f);
      }
}
