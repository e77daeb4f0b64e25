/*
 * Gathers a record's three separate colour planes into one image and paints it; a single index p
 * serves all the planes and the picture, since they share one pixel order.
 */
#include "figures/record_picture.h"

#include "dataset/canvas.h"
#include "dataset/training_file.h"
#include "draw/scaled_picture.h"

Image record_picture(const uint8_t* record) {
  Image picture = make_image(CANVAS_SIDE, CANVAS_SIDE);
  for (int32_t p = 0; p < CANVAS_SIDE * CANVAS_SIDE; ++p)
    picture.pixels[static_cast<std::size_t>(p)] =
        pixel_value({record[RED_OFFSET + p], record[GREEN_OFFSET + p], record[BLUE_OFFSET + p]});
  return picture;
}

void draw_record_picture(cairo_t* cr, double left, double top, const uint8_t* record,
                         int32_t scale) {
  draw_scaled(cr, record_picture(record), left, top, scale);
}
