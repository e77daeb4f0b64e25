/*
 * Fills boxes and strokes lines on a caller's cairo context, with outlines built from four filled
 * boxes.
 */
#include "draw/shapes.h"

namespace {

// Cairo takes channels from 0 to 1: 255 becomes 1.0 and 51 becomes 0.2.
void set_colour(cairo_t* cr, Rgb colour) {
  cairo_set_source_rgb(cr, colour[0] / 255.0, colour[1] / 255.0, colour[2] / 255.0);
}

}  // namespace

void fill_box(cairo_t* cr, double left, double top, double width, double height, Rgb colour) {
  set_colour(cr, colour);
  cairo_rectangle(cr, left, top, width, height);
  cairo_fill(cr);
}

// Four bands rather than a stroke, so the edges stay on whole pixels.
void outline_box(cairo_t* cr, double left, double top, double width, double height,
                 double line_width, Rgb colour) {
  fill_box(cr, left, top, width, line_width, colour);
  fill_box(cr, left, top + height - line_width, width, line_width, colour);
  fill_box(cr, left, top, line_width, height, colour);
  // With left 10, width 20 and line_width 2 this band covers x from 28 to 30. The bands overlap at
  // the corners, which does not show because the colour is opaque.
  fill_box(cr, left + width - line_width, top, line_width, height, colour);
}

void draw_polyline(cairo_t* cr, const std::vector<Point>& points, double line_width, Rgb colour) {
  if (points.size() < 2) return;
  // Keeps the line width, join and cap from leaking into the caller's later drawing.
  cairo_save(cr);
  set_colour(cr, colour);
  cairo_set_line_width(cr, line_width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, points.front().x, points.front().y);
  for (std::size_t k = 1; k < points.size(); ++k) cairo_line_to(cr, points[k].x, points[k].y);
  cairo_stroke(cr);
  cairo_restore(cr);
}
