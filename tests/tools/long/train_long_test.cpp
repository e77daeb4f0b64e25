// cnn-data train with --progress-lines, in the test's process: two trainings of two
// networks each, too slow for the default run under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>

#include "data_files.h"
#include "net/random.h"
#include "run_cli.h"
#include "stdout_file.h"

// --progress-lines takes, byte for byte, the lines standard output carries without it, and
// leaves standard output empty; the bank is the same. One record: two networks train.
TEST(TrainLong, WritesTheProgressLinesToTheFileGiven) {
  TempFolder folder;
  write_bytes(folder / "train.bin", test_records({{3, 1}}));
  const std::string train = (folder / "train.bin").string();
  Outcome plain, to_lines;
  random_reset();
  {
    StdoutToFile to_file(folder / "stdout-plain.txt");
    plain = run_cli({"train", train, (folder / "plain.cnn").string(), "--jobs", "2"});
  }
  random_reset();  // each training starts from the generator's first state, as a new process
  {
    StdoutToFile to_file(folder / "stdout-lines.txt");
    to_lines = run_cli({"train", train, (folder / "lines.cnn").string(), "--jobs", "2",
                        "--progress-lines", (folder / "lines.txt").string()});
  }
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(to_lines.status, 0) << to_lines.err;
  const std::vector<uint8_t> lines = read_bytes(folder / "stdout-plain.txt");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 200);
  EXPECT_EQ(read_bytes(folder / "lines.txt"), lines);
  EXPECT_EQ(read_bytes(folder / "stdout-lines.txt"), std::vector<uint8_t>{});
  EXPECT_EQ(read_bytes(folder / "lines.cnn"), read_bytes(folder / "plain.cnn"));
}

