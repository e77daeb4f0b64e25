/*
 * Lays out and draws the two panels of the error chart. error_chart_layout finds the largest step
 * and error over all the curves and fixes each box in pixels; training_error_chart makes an image
 * of that size and draws into it, axes before curves so that the grid lies underneath. Grid lines
 * and curves both go through chart_x and chart_y, so a point always agrees with its ticks. The
 * drawing context sits in a block of its own because its destructor must finish the pixels before
 * the image is returned.
 */
#include "figures/error_chart.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dataset/labels.h"
#include "classifier/training/progress.h"
#include "dataset/training_file.h"
#include "draw/image_drawing.h"
#include "draw/shapes.h"
#include "draw/text.h"

// Ten hues a person tells apart on white, each twice: solid for coarse classes 0 to 9, a
// darker or lighter shade dashed for 10 to 19.
const std::array<Rgb, 20> FINE_COLOURS = {{
    {230, 25, 75},  {60, 160, 60},  {67, 99, 216},  {245, 130, 49}, {145, 30, 180},
    {0, 170, 200},  {220, 40, 210}, {150, 190, 30}, {154, 99, 36},  {90, 90, 90},
    {128, 0, 0},    {0, 90, 30},    {0, 0, 117},    {200, 150, 0},  {200, 140, 255},
    {0, 110, 110},  {255, 110, 170},{128, 128, 0},  {110, 70, 40},  {150, 150, 150},
}};

bool fine_curve_dashed(int32_t coarse) { return coarse >= COARSE_CLASSES / 2; }

namespace {

constexpr int32_t MARGIN = 14;
constexpr int32_t PLOT_WIDTH = 640;
constexpr int32_t COARSE_HEIGHT = 180;
constexpr int32_t FINE_HEIGHT = 360;
constexpr int32_t TICK = 5;
constexpr int32_t TICKS = 5;  // about this many intervals on each axis
constexpr int32_t SWATCH = 22;
constexpr Rgb AXIS = {0, 0, 0};
constexpr Rgb GRID = {225, 225, 225};

TextStyle ink(TextAlign align = TextAlign::Left) { return {.size = CHART_TEXT_SIZE, .align = align}; }

int32_t line_height() { return text_line_height(CHART_TEXT_SIZE); }

// The tick interval: 1, 2, 2.5 or 5 times a power of ten, about range / TICKS.
double tick_step(double range) {
  // `range` must be above 0, as its logarithm is taken. A range of 12 gives rough 2.4 and power 1,
  // so the step is 2.5. The step is never below rough, which keeps an axis to about TICKS
  // intervals at most.
  const double rough = range / TICKS;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double m : {1.0, 2.0, 2.5, 5.0})
    if (m * power >= rough) return m * power;
  // Reached when rough is over 5 times the power: a range of 26 gives 5.2, so the step is 10.
  return 10.0 * power;
}

// The next tick at or above `value`: 12 has step 2.5 and becomes 12.5. draw_axes works the step
// out again from the rounded range and gets the same one, so the last tick falls on the box's
// edge. The small subtraction keeps a value already on a tick from being pushed up a whole step by
// rounding error.
double rounded_up(double value) {
  const double step = tick_step(value);
  return std::ceil(value / step - 1e-9) * step;
}

// "25,000": whole numbers grouped by thousands; "2.5" where a tick needs a decimal.
std::string tick_text(double value) {
  if (value != std::floor(value)) {
    char text[32];
    // Six significant digits also hide the error of steps added up: 0.1 added three times still
    // reads 0.3.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }
  const std::string digits = std::to_string(static_cast<int64_t>(value));
  std::string grouped;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    // A comma goes in where a multiple of three digits is left: 25000 gets it at k = 2, with three
    // to go. The test on k keeps 100000 from starting with one.
    if (k > 0 && (digits.size() - k) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[k]);
  }
  return grouped;
}

// Must match draw_legend, which puts the name 6 pixels after the swatch.
int32_t legend_width() {
  int32_t widest = 0;
  for (int32_t c = 0; c < COARSE_CLASSES; ++c)
    widest = std::max(widest, text_width(coarse_name(c), CHART_TEXT_SIZE));
  return SWATCH + 6 + widest;
}

void draw_axes(cairo_t* cr, const PlotArea& area, const std::string& title) {
  const double step_x = tick_step(area.steps), step_y = tick_step(area.error);
  // The slack lets the last tick be drawn when the added-up steps land a hair past the axis's end.
  for (double e = 0.0; e <= area.error + 1e-9; e += step_y) {
    // Rounded so that the one-pixel line fills one row of pixels instead of blurring over two.
    const double y = std::round(chart_y(area, e));
    fill_box(cr, area.left, y, area.width, 1, GRID);
    fill_box(cr, area.left - TICK, y, TICK, 1, AXIS);
    draw_text(cr, area.left - TICK - 3, y - line_height() / 2, tick_text(e), ink(TextAlign::Right));
  }
  for (double s = 0.0; s <= area.steps + 1e-9; s += step_x) {
    const double x = std::round(chart_x(area, s));
    fill_box(cr, x, area.top, 1, area.height, GRID);
    fill_box(cr, x, area.top + area.height, 1, TICK, AXIS);
    draw_text(cr, x, area.top + area.height + TICK + 2, tick_text(s), ink(TextAlign::Centre));
  }
  // The axis lines lie just outside the box, one column to its left and one row below, and meet in
  // the corner. Drawn after the grid, the lower one covers the grid line of error 0.
  fill_box(cr, area.left - 1, area.top, 1, area.height + 1, AXIS);
  fill_box(cr, area.left - 1, area.top + area.height, area.width + 1, 1, AXIS);
  draw_text(cr, area.left, area.top - line_height() - 4, title, ink());
  draw_text(cr, area.left + area.width / 2, area.top + area.height + TICK + 4 + line_height(),
            "training steps", ink(TextAlign::Centre));
  TextStyle upward = ink(TextAlign::Centre);
  upward.upward = true;
  draw_text(cr, MARGIN, area.top + area.height / 2, "mean error since step 1, %", upward);
}

void draw_curve(cairo_t* cr, const PlotArea& area, const std::vector<ErrorPoint>& curve,
                double line_width, Rgb colour, bool dashed) {
  std::vector<Point> points;
  for (const ErrorPoint& p : curve)
    points.push_back({chart_x(area, p.step), chart_y(area, p.error)});
  // The clip keeps thick lines from spilling over the box's edges. The restore at the end drops
  // both clip and dash; otherwise the solid coarse curve would come out dashed and the legend,
  // outside the box, would be cut away.
  cairo_save(cr);
  cairo_rectangle(cr, area.left, area.top, area.width, area.height);
  cairo_clip(cr);
  if (dashed) cairo_set_dash(cr, CHART_DASH, 2, 0.0);
  draw_polyline(cr, points, line_width, colour);
  cairo_restore(cr);
}

void draw_legend(cairo_t* cr, const PlotArea& area) {
  const int32_t left = area.left + area.width + 2 * MARGIN;
  // Rows close up when the font is tall, so that the whole list fits beside the panel: at a height
  // of 360, 20 classes get at most 18 pixels each.
  const int32_t pitch = std::min(line_height() + 4, area.height / COARSE_CLASSES);
  for (int32_t c = 0; c < COARSE_CLASSES; ++c) {
    const int32_t top = area.top + c * pitch;
    const int32_t y = top + line_height() / 2 - 1;
    if (fine_curve_dashed(c)) {  // the dash as the curve draws it
      // A dash of 9 pixels, a gap of 4, then 22 − 13 = 9 more.
      fill_box(cr, left, y, 9, 3, FINE_COLOURS[c]);
      fill_box(cr, left + 13, y, SWATCH - 13, 3, FINE_COLOURS[c]);
    } else {
      fill_box(cr, left, y, SWATCH, 3, FINE_COLOURS[c]);
    }
    draw_text(cr, left + SWATCH + 6, top, coarse_name(c), ink());
  }
}

}  // namespace

double chart_x(const PlotArea& area, double step) {
  return area.left + step / area.steps * area.width;
}

// Pixel rows count downwards, so error 0 lies on the bottom edge and area.error on the top one. In
// a box 180 high, half of area.error lies 90 pixels above the bottom.
double chart_y(const PlotArea& area, double error) {
  return area.top + area.height - error / area.error * area.height;
}

ChartLayout error_chart_layout(const TrainingCurves& curves) {
  double steps = 0.0, error = 0.0;
  for (const std::vector<ErrorPoint>& curve : curves)
    for (const ErrorPoint& p : curve) {
      steps = std::max(steps, static_cast<double>(p.step));
      error = std::max(error, p.error);
    }
  ChartLayout layout;
  // From the left: the upward axis title, a gap, then room for a tick label as wide as "100,000".
  const int32_t left = MARGIN + line_height() + MARGIN + text_width("100,000", CHART_TEXT_SIZE);
  const int32_t title_band = line_height() + 8;
  // Holds what draw_axes puts below a box: the tick, its label and the axis title, with 2 pixels
  // and a margin to spare. Change the two together.
  const int32_t axis_band = TICK + 6 + 2 * line_height() + MARGIN;
  // Without points, or with errors of 0 only, the stand-by ranges keep tick_step and the divisions
  // in chart_x and chart_y away from 0.
  layout.coarse = {left,
                   MARGIN + line_height() + MARGIN + title_band,
                   PLOT_WIDTH,
                   COARSE_HEIGHT,
                   rounded_up(steps > 0.0 ? steps : STEPS_PER_PROGRESS_LINE),
                   rounded_up(error > 0.0 ? error : 1.0)};
  // Copied whole so that both panels keep the same left edge, width and ranges; only top and
  // height differ.
  layout.fine = layout.coarse;
  layout.fine.top = layout.coarse.top + COARSE_HEIGHT + axis_band + title_band;
  layout.fine.height = FINE_HEIGHT;
  layout.width = left + PLOT_WIDTH + 2 * MARGIN + legend_width() + MARGIN;
  layout.height = layout.fine.top + FINE_HEIGHT + axis_band;
  return layout;
}

Image training_error_chart(const TrainingCurves& curves) {
  const ChartLayout layout = error_chart_layout(curves);
  Image image = make_image(layout.width, layout.height, CHART_BACKGROUND);
  {
    const ImageDrawing cr = draw_into(image);
    draw_text(cr.get(), MARGIN, MARGIN,
              "Training error: each network's mean error since its first step, as its progress "
              "lines print it",
              ink());
    draw_axes(cr.get(), layout.coarse, "coarse network: 20 coarse classes");
    draw_axes(cr.get(), layout.fine, "fine networks: the 5 fine classes of each coarse class");
    // Where curves cross, the higher class number lies on top.
    for (int32_t c = 0; c < COARSE_CLASSES; ++c)
      draw_curve(cr.get(), layout.fine, curves[c], CHART_FINE_LINE, FINE_COLOURS[c],
                 fine_curve_dashed(c));
    draw_curve(cr.get(), layout.coarse, curves[COARSE_NETWORK], CHART_COARSE_LINE,
               CHART_COARSE_COLOUR, false);
    draw_legend(cr.get(), layout.fine);
  }  // drawn once the context is gone
  return image;
}
