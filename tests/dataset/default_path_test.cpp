/*
 * Runs the default-path readers in a folder that has data/train.bin and then in one that lacks it,
 * where they must report no file and no samples.
 */
#include <gtest/gtest.h>

#include "data_files.h"
#include "dataset/load_samples.h"
#include "dataset/random_picture.h"
#include "dataset/training_file.h"
#include "net/random.h"

// The file is "data/train.bin" under the working directory, wherever that is.
TEST(DefaultTrainingFile, IsDataTrainBinInTheWorkingDirectory) {
  TempFolder with_file, without_file;
  std::filesystem::create_directory(with_file / "data");
  const std::vector<uint8_t> bytes = test_records({{9, 2}, {4, 1}, {9, 0}});
  write_bytes(with_file / "data" / "train.bin", bytes);
  {
    WorkingDirectory cd(with_file.path());
    const std::optional<TrainingFile> file = read_training_file();
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->length, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(load_samples(20).size(), 3u);
    EXPECT_EQ(load_samples(9).size(), 2u);
    random_reset();
    Canvas canvas{};
    show_random_picture(canvas);
    // The first draw after the reset is 41, and 41 % 3 = 2 picks record 2, whose first red byte is
    // 2 × 53 = 106.
    EXPECT_EQ(canvas.bytes[2], picture_byte(41 % 3, 0));
  }
  {
    WorkingDirectory cd(without_file.path());
    EXPECT_FALSE(read_training_file().has_value());
    EXPECT_TRUE(load_samples(20).empty());
    random_reset();
    Canvas canvas{};
    show_random_picture(canvas);
    // Still the first draw after the reset: without a file, show_random_picture uses none up.
    EXPECT_EQ(random_draw(), 41);
  }
}
