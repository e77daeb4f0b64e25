// The whole schedule twice on one small file, with one job and with four: the same bytes on
// standard output and the same trained weights. Two full trainings: labelled long.
#include <gtest/gtest.h>

#include "bank_fixture.h"
#include "classifier/bank.h"
#include "data_files.h"
#include "stdout_file.h"

namespace {

struct ScheduleRun {
  std::vector<uint8_t> printed;
  std::vector<int32_t> calls;
};

ScheduleRun run_schedule(NetworkBank& bank, const std::filesystem::path& folder, int32_t jobs) {
  ScheduleRun run;
  random_reset();
  StdoutToFile out(folder / "stdout.txt");
  train_schedule(bank, [&](int32_t index) { run.calls.push_back(index); }, folder / "train.bin", jobs);
  std::fflush(stdout);
  run.printed = read_bytes(folder / "stdout.txt");
  return run;
}

}  // namespace

TEST(ParallelScheduleLong, SameOutputAndWeightsAsOneJob) {
  TempFolder folder;
  std::vector<Labels> labels;  // coarse classes 0..6 only, 1,000 records of uneven sizes
  for (int k = 0; k < 1000; ++k)
    labels.push_back(Labels{static_cast<uint8_t>((k * k) % 7), static_cast<uint8_t>(k % 5)});
  write_bytes(folder / "train.bin", test_records(labels));

  auto serial = std::make_unique<NetworkBank>();
  auto parallel = std::make_unique<NetworkBank>();
  const ScheduleRun one = run_schedule(*serial, folder.path(), 1);
  const ScheduleRun four = run_schedule(*parallel, folder.path(), 4);

  EXPECT_FALSE(one.printed.empty());
  EXPECT_EQ(std::string(four.printed.begin(), four.printed.end()),
            std::string(one.printed.begin(), one.printed.end()));
  EXPECT_EQ(four.calls, one.calls);
  for (int32_t index = 0; index < NETWORK_COUNT; ++index)
    EXPECT_TRUE(same_weights((*parallel)[index], (*serial)[index])) << "network " << index;
}
