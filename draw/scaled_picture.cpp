#include "draw/scaled_picture.h"

#include "draw/image_drawing.h"

// The source is placed by its pattern matrix (device → picture coordinates) and sampled
// with the nearest filter; the rectangle keeps the edges from repeating outwards.
void draw_scaled(cairo_t* cr, const Image& picture, double left, double top, int32_t scale) {
  const CairoSurface surface = image_surface(picture);
  cairo_save(cr);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface.get());
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, 1.0 / scale, 1.0 / scale);
  cairo_matrix_translate(&matrix, -left, -top);
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_set_source(cr, pattern);
  cairo_rectangle(cr, left, top, static_cast<double>(picture.width) * scale,
                  static_cast<double>(picture.height) * scale);
  cairo_fill(cr);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
}
