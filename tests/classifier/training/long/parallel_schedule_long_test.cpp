// The whole schedule twice on one small file, with one job and with four: the same bytes on
// standard output, the bytes recorded once from the reference loops, and the same trained
// weights; the watch's reports, network by network, are the figures of those very lines.
// Two full trainings: labelled long. The four-job run passes its lines through a sink that
// prints them and keeps them too.
#include <gtest/gtest.h>

#include <array>
#include <mutex>

#include "bank_fixture.h"
#include "classifier/bank.h"
#include "classifier/training/progress.h"
#include "classifier/training/run_training.h"
#include "classifier/training/train_schedule.h"
#include "data_files.h"
#include "dataset/load_samples.h"
#include "digest.h"
#include "stdout_file.h"

namespace {

// The digest of the 500 progress lines (12,460 bytes) the reference loops print for this file.
constexpr uint64_t RECORDED_OUTPUT = 0xE6F0A0C5C917F06Eull;

struct ScheduleRun {
  std::vector<uint8_t> printed;
  std::vector<int32_t> calls;
  std::vector<std::size_t> printed_at_call;  // bytes out when after_each(index) ran
  std::string sunk;                          // what the sink was given, when there was one
  std::vector<std::size_t> sunk_at_call;
  std::mutex watch_mutex;  // the watch is told from every worker
  std::array<std::vector<ProgressReport>, NETWORK_COUNT> reports;
};

void run_schedule(ScheduleRun& run, NetworkBank& bank, const std::filesystem::path& folder,
                  int32_t jobs, bool through_sink) {
  random_reset();
  StdoutToFile out(folder / "stdout.txt");
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);  // only the schedule's own flushes count
  const auto after_each = [&](int32_t index) {
    run.calls.push_back(index);
    run.printed_at_call.push_back(read_bytes(folder / "stdout.txt").size());
    run.sunk_at_call.push_back(run.sunk.size());
  };
  const ProgressWatch watch = [&run](const ProgressReport& report) {
    const std::lock_guard lock(run.watch_mutex);
    run.reports[report.network].push_back(report);
  };
  if (through_sink)
    train_schedule(bank, after_each, folder / "train.bin", jobs, watch, [&run](std::string_view line) {
      run.sunk.append(line);
      print_progress(line);
    });
  else
    train_schedule(bank, after_each, folder / "train.bin", jobs, watch);
  std::fflush(stdout);
  run.printed = read_bytes(folder / "stdout.txt");
}

// The lines of every report but each network's last, network by network; the last's steps
// are the network's whole training.
::testing::AssertionResult reports_make(const ScheduleRun& run, const std::vector<uint8_t>& printed,
                                        const std::filesystem::path& file) {
  std::string lines;
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    const std::vector<ProgressReport>& reports = run.reports[index];
    if (reports.empty() || !reports.back().done)
      return ::testing::AssertionFailure() << "network " << index << " did not report its end";
    const int64_t samples = static_cast<int64_t>(load_samples(index, file).size());
    const int64_t steps =
        samples == 0 ? 0 : samples * ((MIN_TRAINING_STEPS + samples - 1) / samples);
    if (reports.back().step != steps)
      return ::testing::AssertionFailure() << "network " << index << " ended at "
                                           << reports.back().step << ", not " << steps;
    for (std::size_t k = 0; k + 1 < reports.size(); ++k) {
      if (reports[k].done || reports[k].network != index)
        return ::testing::AssertionFailure() << "network " << index << ", report " << k;
      lines += progress_line_of(reports[k]);
    }
  }
  if (lines != std::string(printed.begin(), printed.end()))
    return ::testing::AssertionFailure() << "the reports' lines are not the printed ones";
  return ::testing::AssertionSuccess();
}

// Where each network's lines end in the one-job output: after the last line of network i.
std::vector<std::size_t> network_ends(const std::vector<uint8_t>& printed,
                                      const std::filesystem::path& file) {
  std::vector<std::size_t> ends;
  std::size_t at = 0;
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    const std::size_t samples = load_samples(index, file).size();
    const std::size_t steps =
        samples == 0 ? 0 : samples * ((MIN_TRAINING_STEPS + samples - 1) / samples);
    for (std::size_t line = 0; line < steps / STEPS_PER_PROGRESS_LINE; ++line)
      while (at < printed.size() && printed[at++] != '\n') {
      }
    ends.push_back(at);
  }
  return ends;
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
  ScheduleRun one, four;
  run_schedule(one, *serial, folder.path(), 1, false);
  run_schedule(four, *parallel, folder.path(), 4, true);

  EXPECT_FALSE(one.printed.empty());
  Digest printed;
  printed.add(one.printed.data(), one.printed.size());
  EXPECT_EQ(digest_hex(printed.value()), digest_hex(RECORDED_OUTPUT));
  EXPECT_EQ(std::string(four.printed.begin(), four.printed.end()),
            std::string(one.printed.begin(), one.printed.end()));
  EXPECT_EQ(four.calls, one.calls);
  // When after_each(i) runs, every line of networks 0..i is out and none of a later one's,
  // though later networks train meanwhile.
  const std::vector<std::size_t> ends = network_ends(one.printed, folder / "train.bin");
  EXPECT_EQ(one.printed_at_call, ends);
  EXPECT_EQ(four.printed_at_call, ends);
  EXPECT_EQ(four.sunk, std::string(one.printed.begin(), one.printed.end()));
  EXPECT_EQ(four.sunk_at_call, ends);
  EXPECT_TRUE(reports_make(one, one.printed, folder / "train.bin"));
  EXPECT_TRUE(reports_make(four, one.printed, folder / "train.bin"));
  for (int32_t index = 0; index < NETWORK_COUNT; ++index)
    EXPECT_TRUE(same_weights((*parallel)[index], (*serial)[index])) << "network " << index;
}
