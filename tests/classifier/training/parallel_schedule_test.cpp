/*
 * Checks how a requested job count becomes a worker count, then runs the schedule on a missing
 * training file with four jobs and with one, comparing callback order and starting weights without
 * the cost of training.
 */
#include "classifier/training/parallel_schedule.h"

#include <gtest/gtest.h>

#include "bank_fixture.h"
#include "classifier/training/train_schedule.h"
#include "data_files.h"
#include "stdout_file.h"

TEST(ScheduleJobs, ZeroMeansOnePerCoreAndNeverMoreThanTheNetworks) {
  EXPECT_EQ(schedule_jobs(1), 1);
  EXPECT_EQ(schedule_jobs(4), 4);
  EXPECT_EQ(schedule_jobs(100), NETWORK_COUNT);
  // Zero depends on the machine running the test, so only the bounds can be checked here; jobs_for
  // takes the core count as an argument and gives exact answers.
  EXPECT_GE(schedule_jobs(0), 1);
  EXPECT_LE(schedule_jobs(0), NETWORK_COUNT);
  struct Case {
    int32_t requested, cores, jobs;
  };
  // Cores matter only for a request of 0: 5 jobs on 2 cores stay 5, while 0 on 0 cores and -3 both
  // give 1.
  const Case cases[] = {{0, 6, 6}, {0, 40, NETWORK_COUNT}, {0, 0, 1}, {-3, 8, 1},
                        {5, 2, 5}, {21, 1, 21},          {22, 1, NETWORK_COUNT}};
  for (const Case& c : cases)
    EXPECT_EQ(jobs_for(c.requested, c.cores), c.jobs) << c.requested << " on " << c.cores;
}

// Without a file no network takes a step, which shows the building and calling order alone:
// every network is built before any trains, with the weights of the one-job schedule.
TEST(ParallelSchedule, BuildsEveryNetworkInIndexOrderAndCallsBackInOrder) {
  TempFolder folder;
  random_reset();
  NetworkBank bank;
  std::vector<int32_t> calls;
  {
    StdoutToFile out(folder / "stdout.txt");
    train_schedule(
        bank,
        [&](int32_t index) {
          calls.push_back(index);
          // A failed ASSERT leaves only this callback, not the test, so the schedule still runs
          // on.
          for (int32_t j = 0; j < NETWORK_COUNT; ++j) ASSERT_EQ(bank[j].layers.size(), 4u);
        },
        folder / "missing.bin", 4);
  }
  EXPECT_TRUE(read_bytes(folder / "stdout.txt").empty());
  std::vector<int32_t> in_order(NETWORK_COUNT);
  for (int32_t k = 0; k < NETWORK_COUNT; ++k) in_order[k] = k;
  EXPECT_EQ(calls, in_order);

  // Both runs must start from the same random state, or the weights would differ whatever the job
  // count.
  random_reset();
  NetworkBank serial;
  train_schedule(serial, [](int32_t) {}, folder / "missing.bin", 1);
  for (int32_t index = 0; index < NETWORK_COUNT; ++index)
    EXPECT_TRUE(same_weights(bank[index], serial[index])) << "network " << index;
}
