#include <gtest/gtest.h>

#include "bank_fixture.h"
#include "classifier/bank.h"
#include "classifier/build_network.h"
#include "classifier/training/train_schedule.h"
#include "data_files.h"
#include "net/picture_shape.h"
#include "stdout_file.h"

// Without a file every network gets no sample, so the schedule is quick and shows its order
// alone: network i is built when after_each(i) runs, the later ones are still empty, and
// the weights are drawn network by network in index order.
TEST(TrainSchedule, BuildsAndTrainsInIndexOrderCallingBackAfterEach) {
  TempFolder folder;
  NetworkBank bank;
  std::vector<int32_t> calls;
  random_reset();
  {
    StdoutToFile out(folder / "stdout.txt");
    train_schedule(
        bank,
        [&](int32_t index) {
          calls.push_back(index);
          for (int32_t j = 0; j < NETWORK_COUNT; ++j)
            ASSERT_EQ(bank[j].layers.size(), j <= index ? 4u : 0u)
                << "network " << j << " when " << index << " is done";
        },
        folder / "missing.bin", 1);
  }
  const int32_t next = random_draw();
  EXPECT_TRUE(read_bytes(folder / "stdout.txt").empty());

  std::vector<int32_t> in_order(NETWORK_COUNT);
  for (int32_t k = 0; k < NETWORK_COUNT; ++k) in_order[k] = k;
  EXPECT_EQ(calls, in_order);

  random_reset();
  NetworkBank built;
  for (int32_t index = 0; index < NETWORK_COUNT; ++index)
    build_network(built[index], index, PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
  for (int32_t index = 0; index < NETWORK_COUNT; ++index)
    EXPECT_TRUE(same_weights(bank[index], built[index])) << "network " << index;
  EXPECT_EQ(next, draw_after(21 * 600 + 1568 * (20 * 5 + 20)));
}
