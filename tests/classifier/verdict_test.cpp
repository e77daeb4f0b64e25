#include "classifier/verdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bank_fixture.h"
#include "net/random.h"

namespace {

// Every output n of the network's last layer gets the same weight from each input, so
// outputs with the same weight tie to the bit.
template <class WeightOf>
void set_fc_weights(Network& network, WeightOf weight_of) {
  Tensor& w = fc_of(network).weights;
  for (int32_t n = 0; n < w.height; ++n)
    for (int32_t m = 0; m < w.width; ++m) at(w, m, n, 0) = weight_of(n);
}

Canvas grey_canvas() {
  Canvas canvas;
  for (uint8_t& byte : canvas.bytes) byte = 100;
  return canvas;
}

std::vector<int32_t> indices(const std::vector<RankedClass>& classes) {
  std::vector<int32_t> out;
  for (const RankedClass& c : classes) out.push_back(c.index);
  return out;
}

}  // namespace

// Outputs in three groups of equal value, every group spread over the whole index range:
// the ranking is by value, best first, and within a tie by index, however many tie.
TEST(ClassifyCanvas, RanksBestFirstAndTiesInIndexOrder) {
  NetworkBank bank;
  random_reset();
  build_bank(bank);
  const auto weight_of = [](int32_t n) { return n % 3 == 1 ? 0.01f : n % 3 == 2 ? 0.0f : -0.01f; };
  set_fc_weights(bank[COARSE_NETWORK], weight_of);  // coarse class 1 is the first of the best
  set_fc_weights(bank[1], weight_of);

  const Verdict verdict = classify_canvas(bank, grey_canvas(), 20);
  std::vector<int32_t> expected;
  for (int32_t group : {1, 2, 0})
    for (int32_t n = 0; n < COARSE_CLASSES; ++n)
      if (n % 3 == group) expected.push_back(n);
  EXPECT_EQ(indices(verdict.coarse), expected);
  EXPECT_EQ(verdict.result.coarse, 1);
  EXPECT_EQ(indices(verdict.fine), (std::vector<int32_t>{1, 4, 2, 0, 3}));

  // Every output alike: the ranking is the index order; `top` keeps its head.
  set_fc_weights(bank[COARSE_NETWORK], [](int32_t) { return 0.0f; });
  const Verdict alike = classify_canvas(bank, grey_canvas(), 7);
  EXPECT_EQ(indices(alike.coarse), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
  for (const RankedClass& c : alike.coarse) EXPECT_EQ(c.percent, alike.coarse.front().percent);
}

// Unsure when a stage chose nothing or either class chosen is under the threshold; exactly
// at it is sure enough.
TEST(IsUnsure, EitherStageUnderTheThresholdOrNothingChosen) {
  struct Case {
    int32_t coarse, fine;
    float coarse_percent, fine_percent;
    bool unsure;
  };
  const Case cases[] = {
      {3, 1, 90.0f, 80.0f, false}, {3, 1, UNSURE_BELOW_PERCENT, UNSURE_BELOW_PERCENT, false},
      {3, 1, 49.9f, 99.0f, true},  {3, 1, 99.0f, 49.9f, true},
      {-1, -1, 0.0f, 0.0f, true},  {3, -1, 99.0f, 0.0f, true},
      {3, 1, std::nanf(""), 99.0f, true},
  };
  for (const Case& c : cases) {
    Verdict verdict;
    verdict.result = {c.coarse, c.fine};
    if (c.coarse != -1) verdict.coarse = {{c.coarse, c.coarse_percent}, {0, 1.0f}};
    if (c.fine != -1) verdict.table[c.fine] = c.fine_percent;
    EXPECT_EQ(is_unsure(verdict), c.unsure) << c.coarse_percent << ", " << c.fine_percent;
  }
}
