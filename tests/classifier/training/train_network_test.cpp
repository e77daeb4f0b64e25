/*
 * Checks that training without a usable sample leaves a network just as build_network alone would,
 * and that a progress line is in the file before print_progress returns. The first test runs both
 * paths from the same random_reset and compares layer shapes, weights and the next draw. The
 * second reads the file after each print.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bank_fixture.h"
#include "classifier/bank.h"
#include "classifier/build_network.h"
#include "classifier/training/progress.h"
#include "classifier/training/train_network.h"
#include "data_files.h"
#include "net/picture_shape.h"
#include "stdout_file.h"

// With no sample the network is still built, for the canvas's 32 × 32 × 3, drawing its
// weights as usual; no step is taken and no line printed.
TEST(TrainNetwork, WithoutSamplesBuildsForTheCanvasTakesNoStepPrintsNothing) {
  TempFolder folder;
  write_bytes(folder / "empty.bin", {});
  // One byte short of a whole 3,074-byte record, so the file yields no sample.
  write_bytes(folder / "short.bin", std::vector<uint8_t>(3073, 5));
  // Coarse labels 3, 7 and 3 give network 5 nothing, and the 10 trailing bytes make no further
  // record.
  write_bytes(folder / "others.bin", test_records({{3, 0}, {7, 1}, {3, 4}}, 10));
  struct Case {
    const char* file;
    int32_t index;
  };
  const Case cases[] = {{"missing.bin", COARSE_NETWORK},
                        {"missing.bin", 0},
                        {"empty.bin", COARSE_NETWORK},
                        {"short.bin", 19},
                        {"others.bin", 5}};
  for (const Case& c : cases) {
    const std::string what = std::string(c.file) + ", network " + std::to_string(c.index);
    random_reset();
    Network network;
    {
      StdoutToFile out(folder / "stdout.txt");
      train_network(network, c.index, folder / c.file);
    }
    // Taken before the second reset, to be compared with the draw that follows build_network: one
    // extra draw during training would shift it.
    const int32_t next = random_draw();
    EXPECT_TRUE(read_bytes(folder / "stdout.txt").empty()) << what;

    random_reset();
    Network built;
    build_network(built, c.index, PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
    ASSERT_EQ(network.layers.size(), 4u) << what;
    EXPECT_EQ(network.layers[0]->input_grad.width, 32) << what;
    EXPECT_EQ(network.layers[0]->input_grad.depth, 3) << what;
    EXPECT_EQ(network.layers[3]->output.width, built.layers[3]->output.width) << what;
    EXPECT_TRUE(same_weights(network, built)) << what;
    EXPECT_EQ(next, random_draw()) << what;
  }
}

// With stdout fully buffered, only an explicit flush gets the line into the file by the time
// the call returns.
TEST(PrintProgress, WritesTheLineAndFlushesIt) {
  TempFolder folder;
  StdoutToFile out(folder / "stdout.txt");
  // The 65,536-byte buffer is far larger than both lines together, so filling up cannot push them
  // out.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  print_progress("case 1000 err=12.500000\n");
  const std::vector<uint8_t> first = read_bytes(folder / "stdout.txt");
  print_progress("case 2000 err=6.250000\n");
  const std::vector<uint8_t> both = read_bytes(folder / "stdout.txt");
  EXPECT_EQ(std::string(first.begin(), first.end()), "case 1000 err=12.500000\n");
  EXPECT_EQ(std::string(both.begin(), both.end()),
            "case 1000 err=12.500000\ncase 2000 err=6.250000\n");
}

