// The whole schedule on the default synthetic data set: 21 networks of about 100,000 steps
// each, so labelled long.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "classifier/bank.h"
#include "classifier/classify.h"
#include "data_files.h"
#include "stdout_file.h"
#include "tools/synth.h"

namespace {

std::vector<std::string> lines_of(const std::vector<uint8_t>& bytes) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// 10,000 records: every network takes exactly 100,000 steps (10 passes of the coarse
// network's 10,000 samples, 200 of each fine network's 500), so 100 lines each, all out by
// the time after_each runs, and none of a later network's, though several train at once. The trained bank then names the classes of most training
// pictures.
TEST(SynthDemoLong, TrainedNetworksNameMostTrainingPictures) {
  TempFolder folder;
  synth_file(folder / "train.bin", SYNTH_DEFAULT_RECORDS, SYNTH_DEFAULT_SEED);

  NetworkBank bank;
  std::vector<int32_t> order;
  {
    StdoutToFile out(folder / "stdout.txt");
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    train_schedule(
        bank,
        [&](int32_t index) {
          order.push_back(index);
          const std::vector<std::string> lines = lines_of(read_bytes(folder / "stdout.txt"));
          ASSERT_EQ(lines.size(), 100u * (index + 1)) << "after network " << index;
          for (int32_t k = 0; k < 100; ++k) {
            const std::string& line = lines[100 * index + k];
            EXPECT_EQ(line.rfind("case " + std::to_string(1000 * (k + 1)) + " err=", 0), 0u)
                << "network " << index << ": " << line;
          }
        },
        folder / "train.bin", 0);
  }
  ASSERT_EQ(order.size(), 21u);
  for (int32_t k = 0; k < 21; ++k) EXPECT_EQ(order[k], k);

  const std::optional<TrainingFile> file = read_training_file(folder / "train.bin");
  ASSERT_TRUE(file.has_value());
  int64_t right = 0;
  ConfidenceTable table{};
  for (int64_t r = 0; r < record_count(*file); ++r) {
    const uint8_t* record = file->bytes.data() + r * RECORD_BYTES;
    Canvas canvas;
    clear_canvas(canvas);
    copy_record_picture(record, canvas);
    const ClassResult result = classify_two_stage(bank, canvas, table);
    right += result.coarse == record[0] && result.fine == record[1];
  }
  EXPECT_GT(right, record_count(*file) * 95 / 100) << right << " of " << record_count(*file);
  std::printf("two-stage classification right on %lld of %lld training pictures\n",
              static_cast<long long>(right), static_cast<long long>(record_count(*file)));
}
