#include "classifier/training/ordered_output.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

TEST(OrderedOutput, HoldsLaterNetworksUntilTheirTurn) {
  std::string out;
  OrderedOutput output([&](std::string_view text) { out += text; });
  output.line(2, "two a\n");
  output.line(0, "zero a\n");  // the lowest unfinished network streams at once
  EXPECT_EQ(out, "zero a\n");
  output.line(1, "one a\n");
  output.line(2, "two b\n");
  output.finish(2);
  output.line(0, "zero b\n");
  output.finish(0);
  EXPECT_EQ(out, "zero a\nzero b\n");

  output.wait_for(0);
  output.advance();  // network 1's held line, then it streams
  EXPECT_EQ(out, "zero a\nzero b\none a\n");
  output.line(1, "one b\n");
  EXPECT_EQ(out, "zero a\nzero b\none a\none b\n");
  output.finish(1);
  output.wait_for(1);
  output.advance();  // network 2 already finished: everything it held comes out together
  EXPECT_EQ(out, "zero a\nzero b\none a\none b\ntwo a\ntwo b\n");
}

TEST(OrderedOutput, WaitForReturnsOnlyOnceTheNetworkFinished) {
  std::string out;
  OrderedOutput output([&](std::string_view text) { out += text; });
  std::jthread trainer([&] {
    for (int k = 0; k < 100; ++k) output.line(0, "x");
    output.finish(0);
  });
  output.wait_for(0);
  EXPECT_EQ(out.size(), 100u);
}

// The coarse network, the last in output order, is trained first: everything it held comes
// out once every network before it is done, after theirs.
TEST(OrderedOutput, TheLastNetworksHeldLinesComeOutAtItsTurn) {
  std::string out, expected;
  OrderedOutput output([&](std::string_view text) { out += text; });
  output.line(COARSE_NETWORK, "coarse a\n");
  output.line(COARSE_NETWORK, "coarse b\n");
  output.finish(COARSE_NETWORK);
  for (int32_t index = 0; index < COARSE_NETWORK; ++index) {
    const std::string line = "fine " + std::to_string(index) + "\n";
    output.line(index, line);
    expected += line;
    output.finish(index);
    output.wait_for(index);
    output.advance();
  }
  EXPECT_EQ(out, expected + "coarse a\ncoarse b\n");
  output.wait_for(COARSE_NETWORK);
  output.advance();  // past the last: nothing more, nothing twice
  EXPECT_EQ(out, expected + "coarse a\ncoarse b\n");
}
