/*
 * Runs whole training steps on small networks and checks, bit for bit, the layer outputs,
 * gradients, weights, velocities and the returned error. Networks that must start equal are each
 * built right after a random_reset, so they draw the same initial weights, and a difference found
 * later comes from the passes run on them. The kernel path set with set_kernel_path outlasts a
 * test, so the tests that switch it put the best path back at their end.
 */
#include "net/train.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "bits.h"
#include "net/kernel_path.h"
#include "net/layer_passes.h"
#include "net/random.h"
#include "network_fixture.h"

namespace {

Tensor one_hot(int32_t length, int32_t hot) {
  Tensor t = make_tensor(length, 1, 1);
  for (int32_t k = 0; k < length; ++k) t.data[k] = k == hot ? 1.0f : 0.0f;
  return t;
}

// Both networks must be built with the same shape: the element counts come from `a` alone and are
// used to read both buffers. A failed ASSERT leaves only this function, so the caller's later
// steps still run.
void expect_same_network(Network& a, Network& b) {
  ASSERT_EQ(a.layers.size(), b.layers.size());
  for (size_t i = 0; i < a.layers.size(); ++i) {
    const Tensor& oa = a.layers[i]->output;
    EXPECT_TRUE(same_bits(oa.data.get(), b.layers[i]->output.data.get(), element_count(oa)))
        << "output of layer " << i;
    const Tensor& ga = a.layers[i]->input_grad;
    EXPECT_TRUE(same_bits(ga.data.get(), b.layers[i]->input_grad.data.get(), element_count(ga)))
        << "input_grad of layer " << i;
  }
  // 8 kernels of 5 x 5 x 3 = 75 values, so this fits only networks whose input has depth 3.
  for (int32_t k = 0; k < 8; ++k)
    for (int64_t e = 0; e < 75; ++e) {
      ASSERT_SAME_BITS(conv_of(a).kernels[k].data[e], conv_of(b).kernels[k].data[e]);
      ASSERT_SAME_BITS(conv_of(a).kernel_grads[k].data[e].velocity,
                       conv_of(b).kernel_grads[k].data[e].velocity);
    }
  const Tensor& wa = fc_of(a).weights;
  EXPECT_TRUE(same_bits(wa.data.get(), fc_of(b).weights.data.get(), element_count(wa)));
  for (size_t n = 0; n < fc_of(a).unit_grads.size(); ++n)
    EXPECT_SAME_BITS(fc_of(a).unit_grads[n].velocity, fc_of(b).unit_grads[n].velocity);
}

// Later steps start from the weights and velocities the earlier ones left, so state carried over
// wrongly shows up even when the first step agrees.
void compose_three_steps() {
  TestValues values(7);
  const Tensor input = test_tensor(12, 10, 3, values, 0.0f, 1.0f);
  const Tensor target = one_hot(5, 3);
  random_reset();
  Network trained = four_layer_network(12, 10, 3, 5);
  random_reset();
  Network by_hand = four_layer_network(12, 10, 3, 5);

  for (int step = 0; step < 3; ++step) {
    const float error = train_sample(trained, input, target);

    TensorView in = view_of(input);
    for (LayerPtr& layer : by_hand.layers) {
      forward_layer(*layer, in);
      in = view_of(layer->output);
    }
    // A copy, because the subtraction must not touch the layer's own output, which is read again
    // after the update.
    Tensor e = by_hand.layers[3]->output;
    for (int32_t k = 0; k < 5; ++k) e.data[k] = e.data[k] - target.data[k];
    // Only entry 3 of the target is above one half, so it alone makes the error: an output of 0.25
    // there gives |0.25 − 1| × 100 = 75.
    const float expected_error = std::fabs(e.data[3]) * 100.0f;
    backward_layer(*by_hand.layers[3], e);
    backward_layer(*by_hand.layers[2], by_hand.layers[3]->input_grad);
    backward_layer(*by_hand.layers[1], by_hand.layers[2]->input_grad);
    // The comparison below includes this layer's input_grad, so the scope must leave it just as
    // the training step does.
    backward_layer(*by_hand.layers[0], by_hand.layers[1]->input_grad, BackwardScope::WeightGradsOnly);
    // Updates wait until the last backward pass is done, so each gradient is taken with the
    // weights the forward pass used.
    for (LayerPtr& layer : by_hand.layers) update_layer(*layer);

    EXPECT_SAME_BITS(error, expected_error);
    EXPECT_SAME_BITS(error, (1.0f - by_hand.layers[3]->output.data[3]) * 100.0f);
    expect_same_network(trained, by_hand);
  }
}

}  // namespace

// Forward L0..L3, E = output − target, backward L3 (given E) down to L0 (each given the
// next layer's input_grad; L0 without its own), update L0..L3.
TEST(TrainSample, ComposesForwardBackwardUpdateInOrder) {
  for (const KernelPath path : {KernelPath::Reference, best_kernel_path()}) {
    SCOPED_TRACE(kernel_path_name(path));
    set_kernel_path(path);
    compose_three_steps();
  }
  // Reached even after a failed ASSERT in the helpers, which return only from themselves.
  set_kernel_path(best_kernel_path());
}

// The literal step computes every gradient, the first layer's input gradient included; the
// fast paths leave it as construction made it, all zeros.
TEST(TrainSample, OnlyTheReferenceStepWritesTheFirstLayersInputGradient) {
  constexpr uint32_t UNWRITTEN = 0x7FA0BEEFu;  // a NaN no arithmetic makes
  for (const KernelPath path : {KernelPath::Reference, best_kernel_path()}) {
    TestValues values(8);
    const Tensor input = test_tensor(12, 10, 3, values, 0.0f, 1.0f);
    random_reset();
    Network network = four_layer_network(12, 10, 3, 5);
    Tensor& grad = network.layers[0]->input_grad;
    for (int64_t k = 0; k < element_count(grad); ++k) EXPECT_SAME_BITS(grad.data[k], 0.0f);
    // The zeros are replaced first, since a computed gradient can itself be zero and would then
    // look unwritten.
    for (int64_t k = 0; k < element_count(grad); ++k) grad.data[k] = std::bit_cast<float>(UNWRITTEN);
    set_kernel_path(path);
    train_sample(network, input, one_hot(5, 1));
    int64_t unwritten = 0;
    // Compared as bits, because a NaN never equals itself as a float.
    for (int64_t k = 0; k < element_count(grad); ++k) unwritten += bits_of(grad.data[k]) == UNWRITTEN;
    EXPECT_EQ(unwritten, path == KernelPath::Reference ? 0 : element_count(grad))
        << kernel_path_name(path);
  }
  set_kernel_path(best_kernel_path());
}

TEST(TrainSample, ErrorCountsOnlyTargetsAboveOneHalf) {
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float target[3];
    bool counts[3];
  };
  // The threshold is strict: 0.5 is left out and 0.75 counts. A NaN target compares false, so it
  // stays out of the sum and the error remains a number.
  const Case cases[] = {
      {"one-hot", {0.0f, 1.0f, 0.0f}, {false, true, false}},
      {"no hot entry", {0.0f, 0.0f, 0.0f}, {false, false, false}},
      {"exactly one half", {0.5f, 0.0f, 0.75f}, {false, false, true}},
      {"not a number", {NaN, 1.0f, 0.0f}, {false, true, false}},
  };
  for (const Case& c : cases) {
    TestValues values(11);
    const Tensor input = test_tensor(3, 1, 1, values, -1.0f, 1.0f);
    random_reset();
    Network network;
    append_layer(network, make_fc_layer(3, 1, 1, 3));  // one layer: backward gets E itself
    Tensor target = make_tensor(3, 1, 1);
    for (int k = 0; k < 3; ++k) target.data[k] = c.target[k];

    run_forward(network, input);
    // Copied before the step, so the expected error comes from a separate forward pass with the
    // initial weights.
    const Tensor before = network.layers[0]->output;
    const float error = train_sample(network, input, target);
    // At most one entry counts in each case, so the order of summing cannot change the bits. With
    // target 0.75 and output 0.25 the error is 0.5 × 100 = 50.
    float expected = 0.0f;
    for (int k = 0; k < 3; ++k)
      if (c.counts[k]) expected = expected + std::fabs(before.data[k] - c.target[k]);
    EXPECT_SAME_BITS(error, expected * 100.0f) << c.what;
    // Even an error of 0 moves the weights (decay).
    random_reset();
    // The same random start gives back the initial weights, with no need to save them before the
    // step.
    const FcLayer fresh = make_fc_layer(3, 1, 1, 3);
    EXPECT_NE(bits_of(static_cast<FcLayer&>(*network.layers[0]).weights.data[0]),
              bits_of(fresh.weights.data[0]))
        << c.what;
  }
}

TEST(RunForward, MatchesTheForwardPartOfATrainingStepAndChangesNothing) {
  TestValues values(3);
  const Tensor input = test_tensor(9, 9, 3, values, 0.0f, 1.0f);
  random_reset();
  Network forward_only = four_layer_network(9, 9, 3, 20);
  random_reset();
  Network stepped = four_layer_network(9, 9, 3, 20);
  random_reset();
  // Never run, so it keeps the initial weights that forward_only must still have after its pass.
  Network untouched = four_layer_network(9, 9, 3, 20);

  run_forward(forward_only, input);
  train_sample(stepped, input, one_hot(20, 4));  // backward and update leave outputs alone
  for (size_t i = 0; i < 4; ++i) {
    const Tensor& o = stepped.layers[i]->output;
    EXPECT_TRUE(same_bits(forward_only.layers[i]->output.data.get(), o.data.get(), element_count(o)))
        << "layer " << i;
  }
  const Tensor& w = fc_of(untouched).weights;
  EXPECT_TRUE(same_bits(fc_of(forward_only).weights.data.get(), w.data.get(), element_count(w)));
  for (int32_t k = 0; k < 8; ++k)
    EXPECT_TRUE(same_bits(conv_of(forward_only).kernels[k].data.get(),
                          conv_of(untouched).kernels[k].data.get(), 75));
}
