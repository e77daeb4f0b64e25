#include "classifier/build_network.h"
#include "figures/kernel_picture.h"

#include <gtest/gtest.h>

#include <memory>

#include "data_files.h"
#include "draw/png_write.h"
#include "net/conv.h"
#include "picture_fixture.h"

namespace {

ConvLayer& conv_of(Network& network) { return static_cast<ConvLayer&>(*network.layers[0]); }

// Every network built; network n's kernel k weighs (i, j, z) with a value of its own.
float known_weight(int32_t n, int32_t k, int32_t i, int32_t j, int32_t z) {
  return static_cast<float>((i - 2) * 3 + (j - 2) - 5 * z + k - n) / 64.0f;
}

std::unique_ptr<NetworkBank> known_bank() {
  auto bank = std::make_unique<NetworkBank>();
  for (int32_t n = 0; n < NETWORK_COUNT; ++n) {
    build_network((*bank)[n], n, 32, 32, 3);
    ConvLayer& conv = conv_of((*bank)[n]);
    for (int32_t k = 0; k < CONV_KERNELS; ++k)
      for (int32_t z = 0; z < 3; ++z)
        for (int32_t j = 0; j < 5; ++j)
          for (int32_t i = 0; i < 5; ++i)
            at(conv.kernels[k], i, j, z) = known_weight(n, k, i, j, z);
  }
  return bank;
}

}  // namespace

TEST(KernelChannel, MidGreyAtZeroFullAtTheLargestWeight) {
  EXPECT_EQ(kernel_channel(0.0f, 0.5f), 128);
  EXPECT_EQ(kernel_channel(0.5f, 0.5f), 255);
  EXPECT_EQ(kernel_channel(-0.5f, 0.5f), 0);
  EXPECT_EQ(kernel_channel(0.25f, 0.5f), 191);  // 127.5 + 63.75 = 191.25
  EXPECT_EQ(kernel_channel(-0.25f, 0.5f), 64);  // 63.75
  EXPECT_EQ(kernel_channel(0.3f, 0.0f), 128);   // an untrained network
}

// Read back from the written file: every square of every kernel of every network, at the
// place the layout gives, in the colour the stated mapping gives, each a sharp
// KERNEL_SCALE square; the coarse network's row comes first.
TEST(KernelsPicture, EveryKernelWithTheStatedColours) {
  TempFolder folder;
  auto bank = known_bank();
  write_png(folder / "kernels.png", kernels_picture(*bank));
  const Image picture = read_png(folder / "kernels.png");
  ASSERT_GE(picture.width, kernel_x(CONV_KERNELS));
  ASSERT_GE(picture.height, kernel_y(NETWORK_COUNT - 1) + KERNEL_CELL);
  EXPECT_EQ(kernel_row(COARSE_NETWORK), 0);
  EXPECT_EQ(kernel_row(0), 1);
  EXPECT_EQ(kernel_row(19), 20);

  for (int32_t n = 0; n < NETWORK_COUNT; ++n) {
    float largest = 0.0f;
    for (int32_t k = 0; k < CONV_KERNELS; ++k)
      for (int32_t z = 0; z < 3; ++z)
        for (int32_t j = 0; j < 5; ++j)
          for (int32_t i = 0; i < 5; ++i)
            largest = std::max(largest, std::fabs(known_weight(n, k, i, j, z)));
    EXPECT_EQ(largest_kernel_weight((*bank)[n]), largest);
    const int32_t top = kernel_y(kernel_row(n));
    for (int32_t k = 0; k < CONV_KERNELS; ++k) {
      const int32_t left = kernel_x(k);
      for (int32_t y = 0; y < KERNEL_CELL; ++y)
        for (int32_t x = 0; x < KERNEL_CELL; ++x) {
          const int32_t i = x / KERNEL_SCALE, j = y / KERNEL_SCALE;
          const Rgb want = {kernel_channel(known_weight(n, k, i, j, 0), largest),
                            kernel_channel(known_weight(n, k, i, j, 1), largest),
                            kernel_channel(known_weight(n, k, i, j, 2), largest)};
          ASSERT_EQ(colour_at(picture, left + x, top + y), want)
              << "network " << n << " kernel " << k << " at " << x << "," << y;
        }
    }
  }
}

// The rows are labelled: ink left of the kernels on every row, and the mapping is spelt out
// above the first row.
TEST(KernelsPicture, RowsNamedAndTheMappingStated) {
  auto bank = known_bank();
  const Image picture = kernels_picture(*bank);
  for (int32_t row = 0; row < NETWORK_COUNT; ++row)
    EXPECT_GT(ink_in(picture, 0, kernel_y(row), kernel_x(0), kernel_y(row) + KERNEL_CELL,
                     KERNEL_BACKGROUND),
              30)
        << row;
  EXPECT_GT(ink_in(picture, 0, 0, picture.width, kernel_y(0), KERNEL_BACKGROUND), 2000);
  // Right of the last kernel: the row's M.
  EXPECT_GT(ink_in(picture, kernel_x(CONV_KERNELS), kernel_y(3), picture.width,
                   kernel_y(3) + KERNEL_CELL, KERNEL_BACKGROUND),
            30);
}

// A network that was never built shows as a labelled row without kernels.
TEST(KernelsPicture, AnEmptyNetworkHasNoKernels) {
  auto bank = known_bank();
  (*bank)[4] = Network{};
  const Image picture = kernels_picture(*bank);
  EXPECT_EQ(largest_kernel_weight((*bank)[4]), 0.0f);
  const int32_t top = kernel_y(kernel_row(4));
  EXPECT_EQ(colour_at(picture, kernel_x(7) + KERNEL_CELL / 2, top + KERNEL_CELL / 2),
            KERNEL_BACKGROUND);
}
