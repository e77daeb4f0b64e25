#include "figures/training_curves.h"

#include <gtest/gtest.h>

// Reports of networks trained at once arrive interleaved: each goes to its own network's
// curve, in order, with the error as its line prints it (six decimals, not the float's
// own digits); a network's last (done) report is no point, and a network without samples
// has no curve.
TEST(CurveRecorder, EveryReportButTheLastIsAPointOfItsNetwork) {
  CurveRecorder recorder;
  recorder.record({COARSE_NETWORK, 1000, 50.0f, false});
  recorder.record({0, 1000, 2.5703125f, false});  // a tie at the seventh decimal: to even
  recorder.record({COARSE_NETWORK, 2000, 40.0f, false});
  recorder.record({0, 1000, 2.5703125f, true});
  recorder.record({1, 0, 0.0f, true});
  recorder.record({COARSE_NETWORK, 2000, 40.0f, true});

  const TrainingCurves curves = recorder.curves();
  ASSERT_EQ(curves[COARSE_NETWORK].size(), 2u);
  EXPECT_EQ(curves[COARSE_NETWORK][0].step, 1000);
  EXPECT_EQ(curves[COARSE_NETWORK][0].error, 50.0);
  EXPECT_EQ(curves[COARSE_NETWORK][1].step, 2000);
  EXPECT_EQ(curves[COARSE_NETWORK][1].error, 40.0);
  ASSERT_EQ(curves[0].size(), 1u);
  EXPECT_EQ(curves[0][0].error, 2.570312);
  for (int32_t index = 1; index < COARSE_NETWORK; ++index)
    EXPECT_TRUE(curves[index].empty()) << index;
}
