// Filled boxes, outlines and lines in pixel coordinates: (0, 0) is the top left corner of
// the top left pixel, so a box on whole numbers covers whole pixels exactly.
#pragma once

#include <cairo.h>

#include <vector>

#include "draw/image.h"

struct Point {
  double x = 0.0;
  double y = 0.0;
};

void fill_box(cairo_t* cr, double left, double top, double width, double height, Rgb colour);

// An outline `line_width` wide just inside the box's edge.
void outline_box(cairo_t* cr, double left, double top, double width, double height,
                 double line_width, Rgb colour);

// Straight lines through `points` in order, `line_width` wide, joined round; nothing for
// fewer than two points.
void draw_polyline(cairo_t* cr, const std::vector<Point>& points, double line_width, Rgb colour);
