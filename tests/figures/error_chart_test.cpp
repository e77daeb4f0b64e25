#include "dataset/training_file.h"
#include "figures/error_chart.h"

#include <gtest/gtest.h>

#include <cmath>

#include "data_files.h"
#include "draw/png_write.h"
#include "picture_fixture.h"

namespace {

// Network n's error is constant at 5 + n % 20 × 2 from step 1,000 to 100,000, except the
// coarse network's, which falls from 90 to 30.
TrainingCurves known_curves() {
  TrainingCurves curves;
  for (int32_t n = 0; n < COARSE_CLASSES; ++n)
    for (int32_t step = 1000; step <= 100000; step += 1000)
      curves[n].push_back({step, 5.0 + 2.0 * n});
  for (int32_t step = 1000; step <= 100000; step += 1000)
    curves[COARSE_NETWORK].push_back({step, 90.0 - 60.0 * (step - 1000) / 99000.0});
  return curves;
}

Rgb at_point(const Image& image, const PlotArea& area, double step, double error) {
  return colour_at(image, static_cast<int32_t>(std::floor(chart_x(area, step))),
                   static_cast<int32_t>(std::floor(chart_y(area, error))));
}

}  // namespace

TEST(ErrorChartLayout, AxesFromZeroToTheLargestFiguresRoundedUp) {
  const ChartLayout layout = error_chart_layout(known_curves());
  EXPECT_EQ(layout.coarse.steps, 100000.0);
  EXPECT_EQ(layout.coarse.error, 100.0);  // 90 rounded up to a tick of 20
  EXPECT_EQ(layout.fine.steps, layout.coarse.steps);
  EXPECT_EQ(layout.fine.error, layout.coarse.error);
  EXPECT_GT(layout.fine.top, layout.coarse.top + layout.coarse.height);  // the coarse one apart
  EXPECT_EQ(chart_x(layout.fine, 0.0), layout.fine.left);
  EXPECT_EQ(chart_y(layout.fine, 0.0), layout.fine.top + layout.fine.height);
  EXPECT_EQ(chart_y(layout.fine, 100.0), layout.fine.top);

  TrainingCurves small;
  small[3] = {{1000, 2.2}, {2000, 1.1}};
  const ChartLayout s = error_chart_layout(small);
  EXPECT_EQ(s.fine.steps, 2000.0);
  EXPECT_DOUBLE_EQ(s.fine.error, 2.5);
}

// Read back from the written file: each fine network's curve in its own colour at its level
// in the lower panel, the coarse network's in black in the upper one, and nothing of a curve
// where it does not run.
TEST(TrainingErrorChart, CurvesWhereTheirFiguresPutThem) {
  TempFolder folder;
  const TrainingCurves curves = known_curves();
  write_png(folder / "training-error.png", training_error_chart(curves));
  const Image chart = read_png(folder / "training-error.png");
  const ChartLayout layout = error_chart_layout(curves);
  ASSERT_EQ(chart.width, layout.width);
  ASSERT_EQ(chart.height, layout.height);
  for (int32_t n = 0; n < COARSE_CLASSES; ++n) {
    const double error = 5.0 + 2.0 * n;
    for (double step : {20000.0, 50000.0, 90000.0})
      EXPECT_EQ(at_point(chart, layout.fine, step, error), FINE_COLOURS[n]) << n << " " << step;
  }
  // No fine colour in the upper panel; the palette's two greys are left out, as the black
  // curve's smoothed edges pass through greys too.
  const PlotArea& top = layout.coarse;
  for (int32_t y = top.top; y < top.top + top.height; ++y)
    for (int32_t x = top.left; x < top.left + top.width; ++x)
      for (const Rgb& colour : FINE_COLOURS)
        if (colour[0] != colour[1] || colour[1] != colour[2]) {
          ASSERT_NE(colour_at(chart, x, y), colour) << "a fine colour at " << x << "," << y;
        }
  for (double step : {10000.0, 50000.0, 90000.0}) {
    const double error = 90.0 - 60.0 * (step - 1000) / 99000.0;
    EXPECT_EQ(at_point(chart, layout.coarse, step, error), CHART_COARSE_COLOUR) << step;
  }
  EXPECT_EQ(at_point(chart, layout.fine, 50000.0, 83.0), CHART_BACKGROUND);
}

// Labelled axes, panel titles and the legend: ink left of and below each plotting box, and a
// swatch of every fine colour right of the lower one.
TEST(TrainingErrorChart, AxesLabelledAndALegendOfEveryColour) {
  const TrainingCurves curves = known_curves();
  const Image chart = training_error_chart(curves);
  const ChartLayout layout = error_chart_layout(curves);
  for (const PlotArea& area : {layout.coarse, layout.fine}) {
    EXPECT_GT(ink_in(chart, 0, area.top, area.left - 1, area.top + area.height, CHART_BACKGROUND),
              200);
    EXPECT_GT(ink_in(chart, area.left, area.top + area.height + 2, area.left + area.width,
                     area.top + area.height + 40, CHART_BACKGROUND),
              300);
    EXPECT_GT(ink_in(chart, area.left, area.top - 20, area.left + area.width, area.top - 1,
                     CHART_BACKGROUND),
              100);
  }
  const int32_t legend_left = layout.fine.left + layout.fine.width + 1;
  for (int32_t n = 0; n < COARSE_CLASSES; ++n) {
    int64_t swatch = 0;
    for (int32_t y = layout.fine.top; y < layout.fine.top + layout.fine.height; ++y)
      for (int32_t x = legend_left; x < chart.width; ++x)
        swatch += colour_at(chart, x, y) == FINE_COLOURS[n];
    EXPECT_GT(swatch, 20) << n;
  }
}

// Without a single progress line the axes still stand, over a step range of one line.
TEST(TrainingErrorChart, NoFiguresStillDrawsTheAxes) {
  const ChartLayout layout = error_chart_layout(TrainingCurves{});
  EXPECT_EQ(layout.fine.steps, 1000.0);
  EXPECT_EQ(layout.fine.error, 1.0);
  const Image chart = training_error_chart(TrainingCurves{});
  EXPECT_EQ(chart.width, layout.width);
}
