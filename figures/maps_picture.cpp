/*
 * Lays out one classification as two parts side by side, one for each network that took part.
 * maps_picture writes the heading and the enlarged canvas, then calls draw_stage for the coarse
 * network and, if that chose a class, for the fine network of this class. draw_stage reads kernels
 * and layer outputs straight from the networks, so no other picture may be classified between the
 * verdict and this call. Positions come from stage_left, rows_top, maps_x and maps_y, which are
 * also used to size the image.
 */
#include "figures/maps_picture.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "dataset/labels.h"
#include "draw/image_drawing.h"
#include "draw/scaled_picture.h"
#include "draw/shapes.h"
#include "draw/text.h"
#include "figures/kernel_colours.h"
#include "figures/map_colours.h"
#include "net/conv.h"
#include "net/four_layer_network.h"

namespace {

constexpr int32_t MARGIN = 12;
constexpr int32_t GAP = 8;
constexpr int32_t CANVAS_SCALE = 4;
constexpr int32_t KERNEL_SIDE = CONV_WINDOW * MAP_KERNEL_SCALE;
constexpr int32_t MAP_SIDE = CONVOLVED_SIDE * MAP_RECTIFIED_SCALE;
// 14 * 8 and 28 * 4 are both 112. The layout uses MAP_SIDE for both columns of maps, so a scale
// changed alone would make maps overlap or leave uneven gaps.
static_assert(POOLED_SIDE * MAP_POOLED_SCALE == MAP_SIDE, "both maps of a kernel alike in size");
constexpr int32_t BAR_WIDTH = 120;
constexpr Rgb BAR_BACK = {230, 230, 230};
constexpr Rgb BAR_FILL = {150, 180, 220};
constexpr Rgb BAR_CHOSEN = {40, 90, 170};
constexpr Rgb RULE = {160, 160, 160};

TextStyle ink(TextAlign align = TextAlign::Left) { return {.size = MAP_TEXT_SIZE, .align = align}; }

int32_t pitch() { return text_line_height(MAP_TEXT_SIZE) + 6; }

// A fine network's index in the bank is also its coarse class, so it can be passed on to
// label_name; the coarse network's outputs are the coarse classes themselves.
const char* class_name(int32_t stage_network, int32_t i) {
  return stage_network == COARSE_NETWORK ? coarse_name(i) : label_name(stage_network, i);
}

std::string percent_text(float percent) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(percent));
  return text;
}

// The widest class name the coarse network's bars show: its part is that much wider.
int32_t coarse_names_width() {
  int32_t widest = 0;
  for (int32_t c = 0; c < COARSE_CLASSES; ++c)
    widest = std::max(widest, text_width(coarse_name(c), MAP_TEXT_SIZE));
  return widest;
}

// A part has its maps above its bars and takes the wider of the two. The maps need 40 + 8 + 112 +
// 8 + 112 = 280 pixels; the bars depend on the measured text.
int32_t stage_width(int32_t names_width) {
  const int32_t maps = KERNEL_SIDE + GAP + MAP_SIDE + GAP + MAP_SIDE;
  const int32_t bars = BAR_WIDTH + GAP + text_width("100.0", MAP_TEXT_SIZE) + GAP + names_width;
  return std::max(maps, bars);
}

// Both parts get the width worked out for the coarse network, so the left edge of a part follows
// from its number alone, with 4 * GAP between neighbours.
int32_t stage_left(int32_t stage) {
  return MARGIN + stage * (stage_width(coarse_names_width()) + 4 * GAP);
}

// The canvas, then a line naming each part and one naming its columns.
int32_t rows_top() { return MARGIN + pitch() + CANVAS_SIDE * CANVAS_SCALE + 2 * GAP + 2 * pitch(); }

// The canvas has four bytes a pixel with blue first. They are read backwards to give red, green
// and blue, and the fourth byte is ignored.
Image canvas_image(const Canvas& canvas) {
  Image image = make_image(CANVAS_SIDE, CANVAS_SIDE);
  for (int32_t p = 0; p < CANVAS_SIDE * CANVAS_SIDE; ++p)
    image.pixels[static_cast<std::size_t>(p)] =
        pixel_value({canvas.bytes[4 * p + 2], canvas.bytes[4 * p + 1], canvas.bytes[4 * p]});
  return image;
}

// Plane k of `maps` in greys.
Image map_image(const Tensor& maps, int32_t k, float largest) {
  Image image = make_image(maps.width, maps.height);
  for (int32_t y = 0; y < maps.height; ++y)
    for (int32_t x = 0; x < maps.width; ++x) {
      const uint8_t v = map_level(at(maps, x, y, k), largest);
      image.pixels[static_cast<std::size_t>(y * maps.width + x)] = pixel_value({v, v, v});
    }
  return image;
}

Image kernel_image(const Tensor& kernel, float largest) {
  Image image = make_image(kernel.width, kernel.height);
  for (int32_t j = 0; j < kernel.height; ++j)
    for (int32_t i = 0; i < kernel.width; ++i)
      image.pixels[static_cast<std::size_t>(j * kernel.width + i)] =
          pixel_value(kernel_colour(kernel, i, j, largest));
  return image;
}

// One network's part: its heading, the kernels and maps row by row, then its outputs' bars.
void draw_stage(cairo_t* cr, int32_t stage, const Network& network, int32_t index, int32_t chosen) {
  const int32_t left = stage_left(stage);
  // These are the two text lines that rows_top() keeps free above the first kernel: the part's
  // name, then the column names.
  const int32_t heading = rows_top() - 2 * pitch();
  const std::string name = stage == 0 ? "The coarse network"
                                      : std::string("The fine network of ") + coarse_name(index);
  draw_text(cr, left, heading, name, ink());
  draw_text(cr, maps_x(stage, MapColumn::Kernel), heading + pitch(), "kernel", ink());
  draw_text(cr, maps_x(stage, MapColumn::Rectified), heading + pitch(), "after the rectifier", ink());
  draw_text(cr, maps_x(stage, MapColumn::Pooled), heading + pitch(), "after the pooling", ink());
  const ConvLayer& conv = static_cast<const ConvLayer&>(*network.layers.front());
  const float weight = largest_kernel_weight(network);
  // One scale serves both columns of maps, so a grey means the same value before and after the
  // pooling, and from one kernel to the next.
  const float largest = largest_map_value(network);
  for (int32_t k = 0; k < CONV_KERNELS; ++k) {
    draw_scaled(cr, kernel_image(conv.kernels[static_cast<std::size_t>(k)], weight),
                maps_x(stage, MapColumn::Kernel), maps_y(k), MAP_KERNEL_SCALE);
    draw_scaled(cr, map_image(rectified_maps(network), k, largest),
                maps_x(stage, MapColumn::Rectified), maps_y(k), MAP_RECTIFIED_SCALE);
    draw_scaled(cr, map_image(pooled_maps(network), k, largest), maps_x(stage, MapColumn::Pooled),
                maps_y(k), MAP_POOLED_SCALE);
  }
  const Tensor& output = network.layers.back()->output;
  const int32_t bars_top = maps_y(CONV_KERNELS) + GAP;
  draw_text(cr, left, bars_top, "outputs, in percent", ink());
  // The numbers are aligned to this right edge, with room for "100.0", so that their decimal
  // points stand in one column.
  const int32_t value_right = left + BAR_WIDTH + GAP + text_width("100.0", MAP_TEXT_SIZE);
  for (int32_t i = 0; i < network_outputs(index); ++i) {
    const int32_t top = bars_top + (i + 1) * pitch();
    const float percent = output.data[i] * 100.0f;
    // The outputs are shares, so 0.25 becomes 25 percent and fills 30 of the 120 pixels. The clamp
    // keeps the bar inside its background, while the number beside it is printed unclamped.
    const double filled = std::clamp(static_cast<double>(percent), 0.0, 100.0) * BAR_WIDTH / 100.0;
    // pitch() - 6 is the height of the text line, so this centres the bar, 10 pixels high, on its
    // label.
    const int32_t bar_top = top + (pitch() - 6 - 10) / 2;
    fill_box(cr, left, bar_top, BAR_WIDTH, 10, BAR_BACK);
    fill_box(cr, left, bar_top, filled, 10, i == chosen ? BAR_CHOSEN : BAR_FILL);
    draw_text(cr, value_right, top, percent_text(percent), ink(TextAlign::Right));
    draw_text(cr, value_right + GAP, top, class_name(index, i), ink());
  }
}

}  // namespace

int32_t maps_x(int32_t stage, MapColumn column) {
  const int32_t left = stage_left(stage);
  switch (column) {
    case MapColumn::Kernel:
      return left;
    case MapColumn::Rectified:
      return left + KERNEL_SIDE + GAP;
    case MapColumn::Pooled:
      return left + KERNEL_SIDE + GAP + MAP_SIDE + GAP;
  }
  // Reached only by a value that is none of the named columns.
  return left;
}

// Steps by the side of a map, the tallest thing in a row; the smaller kernel shares the map's top
// edge. k = CONV_KERNELS gives the y just below the last row, where the bars begin.
int32_t maps_y(int32_t k) { return rows_top() + k * (MAP_SIDE + GAP); }

Image maps_picture(const NetworkBank& bank, const Canvas& canvas, const Verdict& verdict,
                   std::string_view title) {
  // stage_left(2) is where a third part would start; without the space before it, that is the
  // right edge of the second.
  const int32_t width = stage_left(2) - 4 * GAP + MARGIN;
  // Leaves room for the caption and one bar per coarse class, so a fine network must not have more
  // outputs than there are coarse classes.
  const int32_t height = maps_y(CONV_KERNELS) + GAP + (COARSE_CLASSES + 1) * pitch() + MARGIN;
  Image image = make_image(width, height);
  {
    const ImageDrawing cr = draw_into(image);
    const std::string heading = std::string(title) + ": " +
                                classification_text(verdict.result, verdict.table);
    draw_text(cr.get(), MARGIN, MARGIN, heading, ink());
    const int32_t canvas_top = MARGIN + pitch();
    draw_scaled(cr.get(), canvas_image(canvas), MARGIN, canvas_top, CANVAS_SCALE);
    outline_box(cr.get(), MARGIN - 1, canvas_top - 1, CANVAS_SIDE * CANVAS_SCALE + 2,
                CANVAS_SIDE * CANVAS_SCALE + 2, 1, RULE);
    const int32_t beside = MARGIN + CANVAS_SIDE * CANVAS_SCALE + 2 * GAP;
    draw_text(cr.get(), beside, canvas_top, "The picture as the networks see it, 32 x 32;", ink());
    draw_text(cr.get(), beside, canvas_top + pitch(),
              "each map in greys from black for 0 to white for the largest value of its network's",
              ink());
    draw_text(cr.get(), beside, canvas_top + 2 * pitch(),
              "maps; each kernel in the colours of kernels.png", ink());
    draw_stage(cr.get(), 0, bank[COARSE_NETWORK], COARSE_NETWORK, verdict.result.coarse);
    // −1 must be caught before it is used as an index into the bank. The note takes the place of
    // the second part's heading, and the image keeps its full width.
    if (verdict.result.coarse == -1)
      draw_text(cr.get(), stage_left(1), rows_top() - 2 * pitch(),
                "No fine network ran: the coarse network chose no class", ink());
    else
      draw_stage(cr.get(), 1, bank[verdict.result.coarse], verdict.result.coarse,
                 verdict.result.fine);
  }
  return image;
}
