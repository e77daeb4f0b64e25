// One real 32 × 32 × 3 network trained from a file through train_network: about 100,000
// steps, so labelled long.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "classifier/training/train_network.h"
#include "data_files.h"
#include "dataset/load_samples.h"
#include "stdout_file.h"

// 3,000 records of coarse class 4 (and 100 of others, which network 4 skips): 34 passes,
// 102,000 steps, 102 lines on standard output, all there before anything else flushes it.
TEST(TrainNetworkLong, PrintsEveryThousandthStepOfAllPassesFlushed) {
  TempFolder folder;
  std::vector<Labels> labels;
  for (int k = 0; k < 3100; ++k)
    labels.push_back(k % 31 == 30 ? Labels{7, 1} : Labels{4, static_cast<uint8_t>(k % 5)});
  write_bytes(folder / "train.bin", test_records(labels));
  ASSERT_EQ(load_samples(4, folder / "train.bin").size(), 3000u);

  Network network;
  std::vector<uint8_t> printed;
  {
    StdoutToFile out(folder / "stdout.txt");
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    train_network(network, 4, folder / "train.bin");
    printed = read_bytes(folder / "stdout.txt");
  }
  std::istringstream lines(std::string(printed.begin(), printed.end()));
  int32_t count = 0;
  for (std::string line; std::getline(lines, line);) {
    ++count;
    int32_t step = 0;
    float mean = 0.0f;
    char rest = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "case %d err=%f%c", &step, &mean, &rest), 2) << line;
    EXPECT_EQ(step, count * 1000) << line;
  }
  EXPECT_EQ(count, 102);
  EXPECT_EQ(network.layers.size(), 4u);
}
