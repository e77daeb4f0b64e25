// The training error of the 21 networks as a chart: each network's running mean error (the
// figure of its progress lines) against its steps. The coarse network has a panel of its
// own at the top; the 20 fine networks share the panel below, one colour each, named in a
// legend on its right. Both panels have the same axes, so their curves compare directly.
#pragma once

#include <array>
#include <cstdint>

#include "draw/image.h"
#include "figures/training_curves.h"

constexpr double CHART_TEXT_SIZE = 13.0;
constexpr Rgb CHART_BACKGROUND = {255, 255, 255};
constexpr Rgb CHART_COARSE_COLOUR = {0, 0, 0};
constexpr double CHART_COARSE_LINE = 3.0;
constexpr double CHART_FINE_LINE = 2.0;

// The fine network of coarse class c is drawn in FINE_COLOURS[c] (a 20-colour qualitative
// palette, pairs of a strong and a light shade).
extern const std::array<Rgb, 20> FINE_COLOURS;

// A panel's plotting box in picture pixels and the ranges its axes span from 0.
struct PlotArea {
  int32_t left = 0, top = 0, width = 0, height = 0;
  double steps = 1.0;  // the right edge
  double error = 1.0;  // the top edge, in percent
};

struct ChartLayout {
  int32_t width = 0, height = 0;
  PlotArea coarse, fine;
};

// Both panels span 0 to the largest step rounded up to a tick, and 0 to the largest error
// rounded up to a tick.
ChartLayout error_chart_layout(const TrainingCurves& curves);

// Where a point lands in an area.
double chart_x(const PlotArea& area, double step);
double chart_y(const PlotArea& area, double error);

Image training_error_chart(const TrainingCurves& curves);
