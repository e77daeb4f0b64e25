// cnn-data train with --progress-lines, in the test's process: two trainings of two
// networks each, too slow for the default run under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "classifier/training/progress.h"
#include "data_files.h"
#include "net/random.h"
#include "run_cli.h"
#include "stdout_file.h"

// --progress-lines takes, byte for byte, the lines standard output carries without it, and
// leaves standard output empty; the bank is the same with --report-figures beside, whose
// file holds every report: the progress lines' figures read back exactly, a done line per
// network after its last. One record: two networks train, the other 19 take no step.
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
                        "--progress-lines", (folder / "lines.txt").string(),
                        "--report-figures", (folder / "figures.csv").string()});
  }
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(to_lines.status, 0) << to_lines.err;
  const std::vector<uint8_t> lines = read_bytes(folder / "stdout-plain.txt");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 200);
  EXPECT_EQ(read_bytes(folder / "lines.txt"), lines);
  EXPECT_EQ(read_bytes(folder / "stdout-lines.txt"), std::vector<uint8_t>{});
  EXPECT_EQ(read_bytes(folder / "lines.cnn"), read_bytes(folder / "plain.cnn"));

  const std::vector<uint8_t> csv = read_bytes(folder / "figures.csv");
  std::istringstream rows(std::string(csv.begin(), csv.end()));
  std::string row;
  std::getline(rows, row);
  EXPECT_EQ(row, "network,step,error,recent_error,recent_right,done");
  std::vector<std::string> progress;  // the lines the figures print
  int32_t done_rows = 0, last_network = -1, last_step = 0;
  while (std::getline(rows, row)) {
    int network = 0, step = 0, right = 0, done = 0;
    float error = 0.0f, recent = 0.0f;
    ASSERT_EQ(std::sscanf(row.c_str(), "%d,%d,%f,%f,%d,%d", &network, &step, &error, &recent,
                          &right, &done), 6) << row;
    if (network != last_network) last_step = 0;
    EXPECT_TRUE(network > last_network || step > last_step || (done == 1 && step == last_step))
        << "in a network's order: " << row;
    last_network = network;
    last_step = step;
    EXPECT_TRUE(right >= 0 && right <= 1000 && recent >= 0.0f) << row;
    if (done == 1) {
      ++done_rows;
      EXPECT_EQ(step, network == 3 || network == 20 ? 100000 : 0) << row;
      continue;
    }
    progress.push_back(progress_line_of({network, step, error, false}));
  }
  EXPECT_EQ(done_rows, 21);
  // Lines of networks trained at once come in the order of their turns; each network's own
  // are in order above.
  std::vector<std::string> printed;
  std::istringstream printed_rows(std::string(lines.begin(), lines.end()));
  while (std::getline(printed_rows, row)) printed.push_back(row + "\n");
  std::sort(progress.begin(), progress.end());
  std::sort(printed.begin(), printed.end());
  EXPECT_EQ(progress, printed);
}


// "-" as the progress lines is standard output, where they go without the option: the same
// bytes there, and no file named "-".
TEST(TrainLong, ProgressLinesToDashGoToStandardOutput) {
  TempFolder folder;
  WorkingDirectory inside(folder.path());
  write_bytes("train.bin", test_records({{3, 1}}));
  Outcome plain, to_dash;
  random_reset();
  {
    StdoutToFile to_file("stdout-plain.txt");
    plain = run_cli({"train", "train.bin", "plain.cnn", "--jobs", "2"});
  }
  random_reset();
  {
    StdoutToFile to_file("stdout-dash.txt");
    to_dash = run_cli({"train", "train.bin", "dash.cnn", "--jobs", "2", "--progress-lines", "-"});
  }
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(to_dash.status, 0) << to_dash.err;
  const std::vector<uint8_t> lines = read_bytes("stdout-plain.txt");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 200);
  EXPECT_EQ(read_bytes("stdout-dash.txt"), lines);
  EXPECT_FALSE(std::filesystem::exists("-"));
  EXPECT_EQ(read_bytes("dash.cnn"), read_bytes("plain.cnn"));
}
