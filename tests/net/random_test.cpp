/*
 * Checks the draws that random_draw takes from state shared across calls: the opening values, the
 * range, and replay from a saved state.
 */
#include "net/random.h"

#include <gtest/gtest.h>

#include <vector>

// No reset comes before the first draws, so they match only while the generator is still in its
// starting state.
TEST(Random, FollowsTheClassicSequenceFromAnUnseededStart) {
  const int32_t expected[] = {41, 18467, 6334, 26500, 19169};
  for (int32_t value : expected) EXPECT_EQ(random_draw(), value);
  random_reset();
  EXPECT_EQ(random_draw(), 41);
}

TEST(Random, StaysWithinRange) {
  random_reset();
  bool saw_zero = false, saw_max = false;
  // Both ends of the range must turn up within these 1048576 draws.
  for (int k = 0; k < 1 << 20; ++k) {
    const int32_t r = random_draw();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, RANDOM_MAX);
    saw_zero |= r == 0;
    saw_max |= r == RANDOM_MAX;
  }
  EXPECT_TRUE(saw_zero);
  EXPECT_TRUE(saw_max);
}

// A saved state, put back later, gives the draws that followed it, whatever came between.
TEST(Random, RestoredStateRepeatsTheDrawsThatFollowedIt) {
  random_reset();
  for (int k = 0; k < 1000; ++k) random_draw();
  const uint32_t saved = random_state();
  std::vector<int32_t> following;
  for (int k = 0; k < 10; ++k) following.push_back(random_draw());
  for (int k = 0; k < 77; ++k) random_draw();
  set_random_state(saved);
  for (int32_t value : following) EXPECT_EQ(random_draw(), value);
}
