/*
 * Builds networks with build_network and compares what comes out with hand-worked numbers: the
 * kind and order of the four layers, the shape each one passes to the next, and how many random
 * numbers building uses up. The random generator is state shared by the whole program, so the test
 * that counts draws rewinds it before each build.
 */
#include <gtest/gtest.h>

#include "bank_fixture.h"
#include "classifier/bank.h"
#include "classifier/build_network.h"
#include "net/pool.h"
#include "net/relu.h"

namespace {

void expect_shape(const Tensor& t, int32_t width, int32_t height, int32_t depth,
                  const std::string& what) {
  EXPECT_EQ(t.width, width) << what;
  EXPECT_EQ(t.height, height) << what;
  EXPECT_EQ(t.depth, depth) << what;
}

}  // namespace

TEST(BuildNetwork, ConvRectifierPoolingFullyConnectedWithOutputsByIndex) {
  for (int32_t index : {0, 7, 19, COARSE_NETWORK}) {
    const std::string what = "network " + std::to_string(index);
    Network network;
    build_network(network, index, 32, 32, 3);
    // Fatal, because the checks below index layers 0 to 3.
    ASSERT_EQ(network.layers.size(), 4u) << what;
    const LayerKind kinds[] = {LayerKind::Conv, LayerKind::Relu, LayerKind::MaxPool,
                               LayerKind::FullyConnected};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(network.layers[k]->kind, kinds[k]) << what;
    expect_shape(network.layers[0]->input_grad, 32, 32, 3, what + " conv input");
    // A window of 5 at stride 1 leaves 32 − 5 + 1 = 28 positions a side; pooling by 2 halves that
    // to 14, and 14 × 14 × 8 gives the 1,568 inputs.
    expect_shape(network.layers[0]->output, 28, 28, 8, what + " conv");
    expect_shape(network.layers[1]->output, 28, 28, 8, what + " rectifier");
    expect_shape(network.layers[2]->output, 14, 14, 8, what + " pooling");
    const int32_t outputs = index == COARSE_NETWORK ? 20 : 5;
    expect_shape(network.layers[3]->output, outputs, 1, 1, what + " fully connected");
    expect_shape(fc_of(network).weights, 1568, outputs, 1, what + " weights");
    const PoolLayer& pool = static_cast<PoolLayer&>(*network.layers[2]);
    EXPECT_EQ(pool.stride, 2);
    EXPECT_EQ(pool.window, 2);
    EXPECT_EQ(conv_of(network).stride, 1);
    EXPECT_EQ(conv_of(network).window, 5);
    EXPECT_EQ(conv_of(network).kernels.size(), 8u);
  }
}

// Unequal sides show up a swapped width and height: 12 × 10 convolves to 8 × 6 and pools to 4 × 3,
// and 4 × 3 × 8 = 96 inputs.
TEST(BuildNetwork, FollowsTheInputSize) {
  Network network;
  build_network(network, 2, 12, 10, 1);
  expect_shape(network.layers[0]->output, 8, 6, 8, "conv");
  expect_shape(network.layers[2]->output, 4, 3, 8, "pooling");
  expect_shape(fc_of(network).weights, 96, 5, 1, "weights");
}

// The convolution's 600 draws, then the fully connected layer's 1,568 × outputs.
TEST(BuildNetwork, DrawsConvolutionThenFullyConnectedWeights) {
  for (int32_t index : {4, COARSE_NETWORK}) {
    const int32_t outputs = index == COARSE_NETWORK ? 20 : 5;
    random_reset();
    Network built;
    build_network(built, index, 32, 32, 3);
    // Taken before the generator is rewound: this number shows how far building advanced it.
    const int32_t next = random_draw();

    random_reset();
    // No rectifier or pooling here: weights_of passes over both, so the two networks still compare
    // weight for weight.
    Network by_hand;
    append_layer(by_hand, make_conv_layer(32, 32, 3));
    append_layer(by_hand, make_fc_layer(14, 14, 8, outputs));
    EXPECT_TRUE(same_weights(built, by_hand)) << "network " << index;
    // The 600 is 8 kernels of 5 × 5 × 3. With 5 outputs, 600 + 7,840 = 8,440 draws come before
    // this one.
    EXPECT_EQ(next, draw_after(600 + 1568 * outputs)) << "network " << index;
  }
}
