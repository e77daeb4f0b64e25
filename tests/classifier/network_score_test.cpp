#include "classifier/network_score.h"

#include <gtest/gtest.h>

#include "bank_fixture.h"
#include "data_files.h"
#include "dataset/training_file.h"

// With every fully connected weight 0 each output is 0.5, so every network names its class
// 0: the coarse network is right on the pictures of coarse class 0, a fine network on those
// of its class at fine position 0. A file scored in two pieces adds up to the whole.
TEST(ScoreNetwork, EachNetworkAloneOnThePicturesItTellsApart) {
  auto bank = uniform_bank(0.0f);
  const std::vector<uint8_t> records =
      test_records({{0, 0}, {0, 2}, {3, 0}, {3, 0}, {3, 4}, {7, 1}, {0, 0}});
  const int64_t count = static_cast<int64_t>(records.size() / RECORD_BYTES);
  struct Case {
    int32_t index;
    int64_t pictures, right;
  };
  const Case cases[] = {{COARSE_NETWORK, 7, 3}, {0, 3, 2}, {3, 3, 2}, {7, 1, 0}, {5, 0, 0}};
  for (const Case& c : cases) {
    NetworkScore whole;
    score_network((*bank)[c.index], c.index, records, 0, count, whole);
    EXPECT_EQ(whole.pictures, c.pictures) << c.index;
    EXPECT_EQ(whole.right, c.right) << c.index;
    NetworkScore pieces;
    score_network((*bank)[c.index], c.index, records, 0, 3, pieces);
    score_network((*bank)[c.index], c.index, records, 3, count - 3, pieces);
    EXPECT_EQ(pieces.pictures, whole.pictures) << c.index;
    EXPECT_EQ(pieces.right, whole.right) << c.index;
  }
}
