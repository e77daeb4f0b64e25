#include "figures/maps_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "classifier/build_network.h"
#include "data_files.h"
#include "draw/png_write.h"
#include "figures/kernel_colours.h"
#include "figures/map_colours.h"
#include "net/conv.h"
#include "net/fc.h"
#include "net/random.h"
#include "picture_fixture.h"

namespace {

// The bank the program builds before training; `fc_weight`, when given, every fully
// connected weight (a large negative one keeps every output at 0, so nothing is chosen).
std::unique_ptr<NetworkBank> built_bank(float fc_weight = std::numeric_limits<float>::quiet_NaN()) {
  auto bank = std::make_unique<NetworkBank>();
  random_reset();
  build_bank(*bank);
  if (!std::isnan(fc_weight))
    for (Network& network : *bank) {
      Tensor& w = static_cast<FcLayer&>(*network.layers.back()).weights;
      for (int64_t k = 0; k < element_count(w); ++k) w.data[k] = fc_weight;
    }
  return bank;
}

Canvas varied_canvas() {
  Canvas canvas;
  for (int32_t p = 0; p < CANVAS_SIDE * CANVAS_SIDE; ++p) {
    const int32_t x = p % CANVAS_SIDE, y = p / CANVAS_SIDE;
    canvas.bytes[4 * p] = static_cast<uint8_t>(x * 8);
    canvas.bytes[4 * p + 1] = static_cast<uint8_t>((x * y) & 255);
    canvas.bytes[4 * p + 2] = static_cast<uint8_t>(255 - y * 8);
    canvas.bytes[4 * p + 3] = 255;
  }
  return canvas;
}

// Every pixel of the tile at (left, top): plane k of `maps` in map_level's greys, each value
// a sharp scale × scale square.
::testing::AssertionResult shows_map(const Image& picture, int32_t left, int32_t top,
                                     const Tensor& maps, int32_t k, float largest, int32_t scale) {
  for (int32_t y = 0; y < maps.height * scale; ++y)
    for (int32_t x = 0; x < maps.width * scale; ++x) {
      const uint8_t v = map_level(at(maps, x / scale, y / scale, k), largest);
      if (colour_at(picture, left + x, top + y) != Rgb{v, v, v})
        return ::testing::AssertionFailure() << "map " << k << " at " << x << "," << y;
    }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(MapLevel, BlackAtZeroWhiteAtTheLargest) {
  struct Case {
    float value, largest;
    uint8_t level;
  };
  const Case cases[] = {
      {0.0f, 2.0f, 0},   {2.0f, 2.0f, 255},   {1.0f, 2.0f, 128},  // 127.5 rounds up
      {0.5f, 2.0f, 64},  {-1.0f, 2.0f, 0},    {3.0f, 2.0f, 255},
      {1.0f, 0.0f, 0},   {std::numeric_limits<float>::quiet_NaN(), 2.0f, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(map_level(c.value, c.largest), c.level) << c.value << " of " << c.largest;
}

// Read back from the written file: both networks' 8 maps after the rectifier and after the
// pooling, from the layers of the pass that named the canvas, each beside its kernel in
// kernels.png's colours, at the places the layout gives.
TEST(MapsPicture, EveryMapAndKernelOfBothNetworks) {
  TempFolder folder;
  auto bank = built_bank();
  const Canvas canvas = varied_canvas();
  const Verdict verdict = classify_canvas(*bank, canvas, 3);
  ASSERT_NE(verdict.result.coarse, -1);
  write_png(folder / "maps.png", maps_picture(*bank, canvas, verdict, "varied"));
  const Image picture = read_png(folder / "maps.png");
  const int32_t networks[2] = {COARSE_NETWORK, verdict.result.coarse};
  for (int32_t stage = 0; stage < 2; ++stage) {
    const Network& network = (*bank)[networks[stage]];
    const float largest = largest_map_value(network);
    ASSERT_GT(largest, 0.0f);
    EXPECT_EQ(rectified_maps(network).width, 28);
    EXPECT_EQ(pooled_maps(network).width, 14);
    const ConvLayer& conv = static_cast<const ConvLayer&>(*network.layers.front());
    const float weight = largest_kernel_weight(network);
    for (int32_t k = 0; k < CONV_KERNELS; ++k) {
      EXPECT_TRUE(shows_map(picture, maps_x(stage, MapColumn::Rectified), maps_y(k),
                            rectified_maps(network), k, largest, MAP_RECTIFIED_SCALE)) << stage;
      EXPECT_TRUE(shows_map(picture, maps_x(stage, MapColumn::Pooled), maps_y(k),
                            pooled_maps(network), k, largest, MAP_POOLED_SCALE)) << stage;
      for (int32_t j = 0; j < CONV_WINDOW; ++j)
        for (int32_t i = 0; i < CONV_WINDOW; ++i) {
          const std::array<uint8_t, 3> c = kernel_colour(conv.kernels[k], i, j, weight);
          ASSERT_EQ(colour_at(picture, maps_x(stage, MapColumn::Kernel) + i * MAP_KERNEL_SCALE + 3,
                              maps_y(k) + j * MAP_KERNEL_SCALE + 3),
                    (Rgb{c[0], c[1], c[2]}))
              << "stage " << stage << " kernel " << k;
        }
    }
  }
  // The bars are named: ink right of the bars under each part.
  const int32_t bars = maps_y(CONV_KERNELS);
  EXPECT_GT(ink_in(picture, maps_x(0, MapColumn::Rectified), bars, maps_x(1, MapColumn::Kernel),
                   picture.height, WHITE), 2000);
  EXPECT_GT(ink_in(picture, maps_x(1, MapColumn::Rectified), bars, picture.width, picture.height,
                   WHITE), 500);
}

// A coarse stage that names nothing runs no fine network: its part holds words, no maps.
TEST(MapsPicture, NoFineMapsWhenNoCoarseClassWasChosen) {
  auto bank = built_bank(-1000.0f);
  const Canvas canvas = varied_canvas();
  const Verdict verdict = classify_canvas(*bank, canvas, 3);
  ASSERT_EQ(verdict.result.coarse, -1);
  const Image picture = maps_picture(*bank, canvas, verdict, "nothing named");
  EXPECT_EQ(ink_in(picture, maps_x(1, MapColumn::Kernel), maps_y(0), picture.width,
                   picture.height, WHITE), 0);
  EXPECT_GT(ink_in(picture, maps_x(1, MapColumn::Kernel), 0, picture.width, maps_y(0), WHITE), 100);
  EXPECT_TRUE(shows_map(picture, maps_x(0, MapColumn::Pooled), maps_y(5),
                        pooled_maps((*bank)[COARSE_NETWORK]), 5,
                        largest_map_value((*bank)[COARSE_NETWORK]), MAP_POOLED_SCALE));
}
