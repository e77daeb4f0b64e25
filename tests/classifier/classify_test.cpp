/*
 * Checks the way from a canvas to a class: canvas_to_tensor turns bytes into network input,
 * classify runs one network and picks the highest percentage, and classify_two_stage lets the
 * coarse network choose which fine network runs next. Tests steer the outcome by overwriting
 * weights, so the winner is known in advance. Marks placed beforehand, a sentinel in the
 * confidence table and NaN in the fine networks' outputs, reveal what was written and which
 * networks ran. Floats are mostly compared bit for bit, so expected values must be computed with
 * the same operations in the same order.
 */
#include "classifier/classify.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "bank_fixture.h"
#include "data_files.h"
#include "dataset/load_samples.h"
#include "dataset/random_picture.h"
#include "net/picture_shape.h"
#include "net/train.h"

namespace {

// No percentage in these tests can be negative, so an entry still holding this value was not
// written.
constexpr float SENTINEL = -7.5f;

ConfidenceTable sentinel_table() {
  ConfidenceTable table;
  table.fill(SENTINEL);
  return table;
}

// A patterned canvas: every byte differs from its neighbours, the fourth included.
Canvas patterned_canvas() {
  Canvas canvas;
  for (int32_t k = 0; k < CANVAS_BYTES; ++k) canvas.bytes[k] = static_cast<uint8_t>(k * 37 + k / 4);
  return canvas;
}

// A network of one convolution whose only non-zero weight is kernel 0's (0, 0, red), so
// output entry i, element (i, 0, 0), is (red of pixel (i, 0)) / 255 × weight.
Network probe_network(float weight) {
  ConvLayer conv = make_conv_layer(PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
  // make_conv_layer fills the kernels with random weights; each must be zeroed or other pixels
  // would leak into the outputs.
  for (Tensor& kernel : conv.kernels)
    for (int64_t e = 0; e < element_count(kernel); ++e) kernel.data[e] = 0.0f;
  at(conv.kernels[0], 0, 0, 0) = weight;
  Network network;
  append_layer(network, std::move(conv));
  return network;
}

// Sets the red bytes of row 0 only; pixels past the end of the list get red 0. The other rows stay
// white, which the probe network's first output row does not see.
Canvas canvas_with_reds(const std::vector<uint8_t>& reds) {
  Canvas canvas;
  clear_canvas(canvas);
  for (std::size_t x = 0; x < 32; ++x) canvas.bytes[4 * x + 2] = x < reds.size() ? reds[x] : 0;
  return canvas;
}

// Sets the fully connected weights of output n to weight_of(n) for every input.
template <class WeightOf>
void set_fc_weights(Network& network, WeightOf weight_of) {
  Tensor& w = fc_of(network).weights;
  for (int32_t n = 0; n < w.height; ++n)
    for (int32_t m = 0; m < w.width; ++m) at(w, m, n, 0) = weight_of(n);
}

// Rewinding first gives each test the same weights, whatever ran before it.
void build_bank_from_start(NetworkBank& bank) {
  random_reset();
  build_bank(bank);
}

}  // namespace

TEST(CanvasToTensor, WhiteCanvasGivesOnes) {
  Canvas canvas;
  clear_canvas(canvas);
  const Tensor input = canvas_to_tensor(canvas);
  ASSERT_EQ(element_count(input), 3072);
  for (int64_t k = 0; k < 3072; ++k) ASSERT_SAME_BITS(input.data[k], 1.0f) << "element " << k;
}

TEST(CanvasToTensor, DepthZeroIsRedFromTheThirdByte) {
  Canvas canvas;
  clear_canvas(canvas);
  const int32_t p = 5 * 32 + 3;   // column 3, row 5
  canvas.bytes[4 * p + 0] = 0;    // blue
  canvas.bytes[4 * p + 1] = 128;  // green
  canvas.bytes[4 * p + 2] = 255;  // red
  const Tensor input = canvas_to_tensor(canvas);
  EXPECT_SAME_BITS(at(input, 3, 5, 0), 1.0f);
  EXPECT_EQ(bits_of(at(input, 3, 5, 1)), 0x3F008081u);  // 128 / 255 in single precision
  EXPECT_SAME_BITS(at(input, 3, 5, 2), 0.0f);
  // The mirrored position, column 5 and row 3, is still white; swapped coordinates would have put
  // the blue 0 here.
  EXPECT_SAME_BITS(at(input, 5, 3, 2), 1.0f);
}

TEST(CanvasToTensor, EveryElementIsItsByteOver255) {
  const Canvas canvas = patterned_canvas();
  const Tensor input = canvas_to_tensor(canvas);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x)
      for (int32_t z = 0; z < 3; ++z) {
        // Bytes lie blue, green, red, so depth z reads byte 2 − z. For (3, 5, 0) that is 4 × 163 +
        // 2 = 654. Byte 3 of a pixel is not expected anywhere.
        const uint8_t byte = canvas.bytes[4 * (y * 32 + x) + (2 - z)];
        ASSERT_SAME_BITS(at(input, x, y, z), static_cast<float>(byte) / 255.0f)
            << "(" << x << ", " << y << ", " << z << ")";
      }
}

// A picture put on the canvas by Tab becomes exactly the input its record trains on.
TEST(CanvasToTensor, CanvasOfATrainingRecordIsThatRecordsSampleInput) {
  TempFolder folder;
  write_bytes(folder / "train.bin", test_records({{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}}));
  const std::vector<Sample> samples = load_samples(COARSE_NETWORK, folder / "train.bin");
  random_reset();
  // Looks ahead at the first draw, then rewinds, so that show_random_picture meets the same number
  // and the test knows which of the five records it should show.
  const int32_t draw = random_draw();
  random_reset();
  // Starts from a pattern rather than a blank canvas, so a pixel the picture fails to cover shows
  // in the comparison.
  Canvas canvas = patterned_canvas();
  show_random_picture(canvas, folder / "train.bin");
  const Tensor input = canvas_to_tensor(canvas);
  EXPECT_TRUE(same_bits(input.data.get(), samples[draw % 5].input.data.get(), 3072));
}

TEST(Classify, FirstStrictlyHighestPercentageWins) {
  // Both are subnormals counted in steps of 2^−149, and 2^−126 is 8,388,608 such steps. 83,886 ×
  // 100 = 8,388,600 falls just below it and 83,887 × 100 = 8,388,700 just above, so the pair
  // brackets the limit a percentage has to exceed to win.
  const float below_normal = std::bit_cast<float>(83886u);  // × 100 stays under 2^−126
  const float above_normal = std::bit_cast<float>(83887u);  // × 100 just exceeds it
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float weight;
    std::vector<uint8_t> reds;
    int32_t count, result;
  };
  // With an infinite weight, red 0 gives 0 × infinity = NaN and any other red gives infinity. So
  // {0, 0, 1, 255, 1} yields two NaNs and three equal infinities, and the first infinity, index 2,
  // wins.
  const Case cases[] = {
      {"highest", 1.0f, {10, 200, 30, 199, 0}, 5, 1},
      {"tie goes to the lower index", 1.0f, {10, 200, 30, 200, 200}, 5, 1},
      {"all zero", 1.0f, {0, 0, 0, 0, 0}, 5, -1},
      {"at most the smallest normal", below_normal, {255, 255, 255}, 3, -1},
      {"just above the smallest normal", above_normal, {0, 255, 255}, 3, 1},
      {"NaN never wins", inf, {0, 0, 1, 255, 1}, 5, 2},
      {"all NaN", inf, {0, 0, 0}, 3, -1},
      {"last of 20",
       1.0f,
       {254, 254, 254, 254, 254, 254, 254, 254, 254, 254,
        254, 254, 254, 254, 254, 254, 254, 254, 254, 255},
       20,
       19},
      {"beyond the count is not read", 1.0f, {1, 2, 3, 4, 5, 255}, 5, 4},
  };
  for (const Case& c : cases) {
    Network network = probe_network(c.weight);
    const Canvas canvas = canvas_with_reds(c.reds);
    ConfidenceTable table = sentinel_table();
    EXPECT_EQ(classify(network, canvas, c.count, table), c.result) << c.name;
    // Runs over all 20 entries whatever the count: those at or past it must keep the sentinel, so
    // classify may not clear or fill the rest of the table.
    for (int32_t i = 0; i < 20; ++i) {
      const float output = static_cast<float>(canvas.bytes[4 * i + 2]) / 255.0f * c.weight;
      EXPECT_SAME_BITS(table[i], i < c.count ? output * 100.0f : SENTINEL) << c.name << ", " << i;
    }
  }
}

// Inverting every bit of the fourth byte changes it in all 1,024 pixels, so any use of it could
// reach the result.
TEST(Classify, FourthByteChangesNothing) {
  NetworkBank bank;
  build_bank_from_start(bank);
  Canvas canvas = patterned_canvas();
  ConfidenceTable first{}, second{};
  const ClassResult a = classify_two_stage(bank, canvas, first);
  for (int32_t p = 0; p < 1024; ++p)
    canvas.bytes[4 * p + 3] = static_cast<uint8_t>(~canvas.bytes[4 * p + 3]);
  const ClassResult b = classify_two_stage(bank, canvas, second);
  EXPECT_EQ(a.coarse, b.coarse);
  EXPECT_EQ(a.fine, b.fine);
  EXPECT_TRUE(same_bits(first.data(), second.data(), 20));
}

// Coarse weights make output 7 the highest, fine network 7's make output 3 the highest.
TEST(ClassifyTwoStage, FineNetworkOfTheCoarseResultOverwritesEntries0To4) {
  NetworkBank bank;
  build_bank_from_start(bank);
  // The inputs to this layer come through a rectifier and are never negative, so the sign of an
  // output's weights decides whether its sum rises or falls. Only output 7 gets a positive weight.
  set_fc_weights(bank[COARSE_NETWORK], [](int32_t n) { return n == 7 ? 0.01f : -0.01f; });
  set_fc_weights(bank[7], [](int32_t n) { return n == 3 ? 0.002f : -0.002f; });
  // A network that runs overwrites its output, so a NaN still there afterwards means that network
  // did not run.
  for (int32_t index = 0; index < 20; ++index)
    bank[index].layers.back()->output.data[0] = std::numeric_limits<float>::quiet_NaN();

  const Canvas canvas = patterned_canvas();
  ConfidenceTable table = sentinel_table();
  const ClassResult result = classify_two_stage(bank, canvas, table);
  EXPECT_EQ(result.coarse, 7);
  EXPECT_EQ(result.fine, 3);

  const Tensor& fine = bank[7].layers.back()->output;
  const Tensor& coarse = bank[COARSE_NETWORK].layers.back()->output;
  // The fine stage reuses the first five entries, so the coarse percentages of classes 0 to 4 are
  // gone from the table. Coarse class 7 keeps its own.
  for (int32_t i = 0; i < 5; ++i) EXPECT_SAME_BITS(table[i], fine.data[i] * 100.0f) << i;
  for (int32_t i = 5; i < 20; ++i) EXPECT_SAME_BITS(table[i], coarse.data[i] * 100.0f) << i;
  for (int32_t index = 0; index < 20; ++index)
    if (index != 7) {
      EXPECT_TRUE(std::isnan(bank[index].layers.back()->output.data[0])) << index;
    }
}

TEST(ClassifyTwoStage, NoCoarseResultSkipsTheFineStage) {
  NetworkBank bank;
  build_bank_from_start(bank);
  set_fc_weights(bank[COARSE_NETWORK], [](int32_t) { return -1.0f; });  // every output 0
  for (int32_t index = 0; index < 20; ++index)
    bank[index].layers.back()->output.data[0] = std::numeric_limits<float>::quiet_NaN();

  ConfidenceTable table = sentinel_table();
  const ClassResult result = classify_two_stage(bank, patterned_canvas(), table);
  EXPECT_EQ(result.coarse, -1);
  EXPECT_EQ(result.fine, -1);
  // Entries 0 to 4 hold the coarse zeros too, since no fine network ran to replace them.
  for (int32_t i = 0; i < 20; ++i) EXPECT_SAME_BITS(table[i], 0.0f) << i;
  for (int32_t index = 0; index < 20; ++index)
    EXPECT_TRUE(std::isnan(bank[index].layers.back()->output.data[0]))
        << "network " << index << " ran";
}

TEST(ClassifyTwoStage, SameCanvasTwiceGivesTheSameAndLeavesWeights) {
  NetworkBank bank;
  build_bank_from_start(bank);
  std::vector<std::vector<float>> weights;
  for (Network& network : bank) weights.push_back(weights_of(network));
  const Canvas canvas = patterned_canvas();
  // The tables start out different, −7.5 against 0, so an entry that classification left unwritten
  // would fail the comparison below.
  ConfidenceTable first = sentinel_table(), second{};
  const ClassResult a = classify_two_stage(bank, canvas, first);
  const ClassResult b = classify_two_stage(bank, canvas, second);
  // Both results must be real classes, which shows that the fine stage ran too; two runs that both
  // gave −1 would agree without testing it.
  EXPECT_GE(a.coarse, 0);
  EXPECT_LT(a.coarse, 20);
  EXPECT_GE(a.fine, 0);
  EXPECT_LT(a.fine, 5);
  EXPECT_EQ(a.coarse, b.coarse);
  EXPECT_EQ(a.fine, b.fine);
  EXPECT_TRUE(same_bits(first.data(), second.data(), 20));
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    const std::vector<float> now = weights_of(bank[index]);
    EXPECT_TRUE(same_bits(now.data(), weights[index].data(), static_cast<int64_t>(now.size())))
        << "network " << index;
  }
}
