#include "figures/training_curves.h"

#include <gtest/gtest.h>

TEST(ParseProgressLine, TheFiguresOfALineAndNothingElse) {
  struct Case {
    const char* line;
    bool ok;
    int32_t step;
    double error;
  };
  const Case cases[] = {
      {"case 1000 err=58.673458\n", true, 1000, 58.673458},
      {"case 100000 err=2.570469", true, 100000, 2.570469},
      {"case 1000 err=\n", false, 0, 0.0},
      {"case x err=1.0\n", false, 0, 0.0},
      {"status: results: ? 0.0 confidence\n", false, 0, 0.0},
      {"case 1000 err=1.5 extra\n", false, 0, 0.0},
  };
  for (const Case& c : cases) {
    ErrorPoint point;
    EXPECT_EQ(parse_progress_line(c.line, point), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(point.step, c.step) << c.line;
    EXPECT_DOUBLE_EQ(point.error, c.error) << c.line;
  }
}

// The sink's pieces as the parallel schedule hands them over: a held network's lines in one
// call, a line split over two calls; networks without samples give no line at all.
TEST(CurveRecorder, LinesBelongToTheFirstNetworkNotYetDone) {
  CurveRecorder recorder;
  recorder.take("case 1000 err=50.000000\ncase 2000 err=40.0");
  recorder.take("00000\n");
  recorder.network_done(0);
  recorder.network_done(1);  // no samples, no lines
  recorder.take("case 1000 err=30.000000\n");
  for (int32_t index = 2; index < NETWORK_COUNT; ++index) recorder.network_done(index);
  recorder.take("case 1000 err=1.000000\n");  // after the last network: belongs to none

  const TrainingCurves curves = recorder.curves();
  ASSERT_EQ(curves[0].size(), 2u);
  EXPECT_EQ(curves[0][0].step, 1000);
  EXPECT_DOUBLE_EQ(curves[0][0].error, 50.0);
  EXPECT_EQ(curves[0][1].step, 2000);
  EXPECT_DOUBLE_EQ(curves[0][1].error, 40.0);
  EXPECT_TRUE(curves[1].empty());
  ASSERT_EQ(curves[2].size(), 1u);
  EXPECT_DOUBLE_EQ(curves[2][0].error, 30.0);
  for (int32_t index = 3; index < NETWORK_COUNT; ++index) EXPECT_TRUE(curves[index].empty());
}
