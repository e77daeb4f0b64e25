// Central differences on the error 0.5 × Σ (output − target)² against the backward passes:
// a wrong index or sign in any layer's backward pass shows here.
#include <gtest/gtest.h>

#include <cmath>

#include "net/layer_passes.h"
#include "net/random.h"
#include "net/train.h"
#include "network_fixture.h"

namespace {

// Half the width of the central difference: a smaller step drowns in float rounding, a larger one
// crosses more kinks of the rectifier and the pooling.
constexpr float STEP = 1.0e-3f;

struct GradientFixture : ::testing::Test {
  Tensor input;
  Tensor target;
  Network network;

  void SetUp() override {
    TestValues values(2024);
    input = test_tensor(10, 8, 2, values, -1.0f, 1.0f);  // conv 6 × 4 × 8, pool 3 × 2 × 8
    target = make_tensor(3, 1, 1);
    target.data[0] = 0.0f;
    target.data[1] = 1.0f;
    target.data[2] = 0.0f;
    random_reset();
    network = four_layer_network(10, 8, 2, 3);
    // Signed kernels and weights, so the rectifier cuts and the gradients take both signs.
    for (Tensor& kernel : conv_of(network).kernels)
      for (int64_t k = 0; k < element_count(kernel); ++k) kernel.data[k] = values.next(-0.5f, 0.5f);
    Tensor& w = fc_of(network).weights;
    for (int64_t k = 0; k < element_count(w); ++k) w.data[k] = values.next(-1.0f, 1.0f);
  }

  // Reruns the forward pass, so it reads the current input and weights and overwrites the layers'
  // outputs. Summing in double keeps the small difference between two nearby losses.
  double loss() {
    run_forward(network, input);
    const Tensor& out = network.layers.back()->output;
    double sum = 0.0;
    for (int32_t k = 0; k < out.width; ++k) {
      const double e = static_cast<double>(out.data[k]) - target.data[k];
      sum += 0.5 * e * e;
    }
    return sum;
  }

  // Forward and backward only: the gradients of the loss, parameters unchanged.
  void backward() {
    run_forward(network, input);
    Tensor e = network.layers.back()->output;
    // The derivative of 0.5 × (o − t)² by o is o − t: output 0.7 against target 1 starts the
    // backward pass with −0.3.
    for (int32_t k = 0; k < e.width; ++k) e.data[k] = e.data[k] - target.data[k];
    const Tensor* next = &e;
    // Last layer first, since each layer's input gradient is the output gradient of the layer
    // before it.
    for (auto layer = network.layers.rbegin(); layer != network.layers.rend(); ++layer) {
      backward_layer(**layer, *next);
      next = &(*layer)->input_grad;
    }
  }

  // The reference must point into the input or the network, or loss() would not see the change.
  double numeric(float& value) {
    const float saved = value;
    value = saved + STEP;
    const double up = loss();
    value = saved - STEP;
    const double down = loss();
    // Restored from the saved copy, because adding STEP back could round to different bits.
    value = saved;
    return (up - down) / (2.0 * static_cast<double>(STEP));
  }
};

void expect_close(double analytic, double numeric, const char* what, int64_t k) {
  // The absolute part carries gradients near zero: numeric 0 allows 0.002, numeric 0.5 allows
  // 0.012.
  EXPECT_NEAR(analytic, numeric, 2e-3 + 2e-2 * std::fabs(numeric)) << what << " " << k;
}

}  // namespace

TEST_F(GradientFixture, InputGradientThroughEveryLayer) {
  backward();
  const Tensor analytic = network.layers[0]->input_grad;
  double largest = 0.0;
  for (int64_t k = 0; k < element_count(input); ++k) {
    expect_close(analytic.data[k], numeric(input.data[k]), "input", k);
    largest = std::max(largest, std::fabs(static_cast<double>(analytic.data[k])));
  }
  EXPECT_GT(largest, 1e-2);  // the check is not vacuous
}

TEST_F(GradientFixture, ConvKernelDeltas) {
  backward();
  ConvLayer& conv = conv_of(network);
  for (int32_t k = 0; k < 8; ++k) {
    const GradTensor analytic = conv.kernel_grads[k];
    // Failures are labelled kernel × 100 + element, so 312 is element 12 of kernel 3.
    for (int64_t e = 0; e < element_count(analytic); ++e)
      expect_close(analytic.data[e].delta, numeric(conv.kernels[k].data[e]), "kernel weight",
                   k * 100 + e);
  }
}

TEST_F(GradientFixture, FcWeightGradientIsUnitDeltaTimesInput) {
  backward();
  FcLayer& fc = fc_of(network);
  const TensorView in = fc.input;
  const int32_t inputs = static_cast<int32_t>(element_count(in));
  // Deltas and inputs are copied before the loop, as numeric() reruns the forward pass.
  const std::vector<GradPair> units = fc.unit_grads;
  const std::vector<float> in_values(in.data, in.data + inputs);
  for (int32_t n = 0; n < 3; ++n)
    for (int32_t m = 0; m < inputs; ++m) {
      // A weight only scales one input into one unit: delta 0.2 with input 0.5 gives gradient 0.1.
      const double analytic = static_cast<double>(units[n].delta) * in_values[m];
      float& weight = fc.weights.data[fc_weight_index(fc, m, n)];
      expect_close(analytic, numeric(weight), "fc weight", n * inputs + m);
    }
}
