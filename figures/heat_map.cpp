/*
 * Draws the confusion matrix as a grid of cells, each coloured and labelled by its count's share
 * of the row's total. grid_left and grid_top measure the class labels and fix the grid's corner;
 * the cells, labels and colour bar take their places from them, so a longer class name moves
 * everything together. Cells and colour bar both get their colours from heat_colour, which keeps
 * the bar true to the grid.
 */
#include "figures/heat_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "dataset/labels.h"
#include "draw/image_drawing.h"
#include "draw/shapes.h"
#include "draw/text.h"

namespace {

constexpr int32_t MARGIN = 12;
// The extra pixel is the line before the first cell, which heat_cell_x and heat_cell_y step over.
constexpr int32_t GRID_SIDE = COARSE_CLASSES * HEAT_PITCH + 1;
constexpr int32_t BAR_GAP = 24, BAR_WIDTH = 24, TICK = 6;
constexpr Rgb LIGHT_INK = {255, 255, 255};

// Nine steps of a yellow-orange-red ramp, from share 0 to share 1.
constexpr std::array<Rgb, 9> RAMP = {{{255, 255, 204},
                                      {255, 237, 160},
                                      {254, 217, 118},
                                      {254, 178, 76},
                                      {253, 141, 60},
                                      {252, 78, 42},
                                      {227, 26, 28},
                                      {189, 0, 38},
                                      {128, 0, 38}}};

int32_t line_height() { return text_line_height(HEAT_TEXT_SIZE); }
int32_t line_pitch() { return line_height() + 8; }

TextStyle ink(TextAlign align = TextAlign::Left, Rgb colour = BLACK) {
  return {.size = HEAT_TEXT_SIZE, .colour = colour, .align = align};
}

// "7 people": the number beside the grid, the name beyond it.
std::string class_label(int32_t coarse) {
  return std::to_string(coarse) + " " + coarse_name(coarse);
}

// Serves as the width of the row labels and as the height of the column labels, which are the same
// texts turned upwards.
int32_t widest_class_label() {
  int32_t widest = 0;
  for (int32_t c = 0; c < COARSE_CLASSES; ++c)
    widest = std::max(widest, text_width(class_label(c), HEAT_TEXT_SIZE));
  return widest;
}

// Left edge of the grid: the row labels, right-aligned against it.
int32_t grid_left() { return MARGIN + widest_class_label() + MARGIN; }

// Top edge of the grid: two lines of heading, then the column labels read upwards.
int32_t grid_top() { return MARGIN + 2 * line_pitch() + widest_class_label() + MARGIN; }

// Weighs green most and blue least, as the eye does, to choose the ink. The ramp's {253, 141, 60}
// comes to about 165 and keeps black text; the next step, {252, 78, 42}, comes to about 126 and
// gets white.
bool dark(Rgb colour) { return 0.299 * colour[0] + 0.587 * colour[1] + 0.114 * colour[2] < 150.0; }

// The cell's label: its share in whole percent, "<1" for a share that rounds to 0.
std::string percent_label(int64_t count, int64_t row_total) {
  // draw_cells calls this only for a count and a row total above 0. 1 of 500 is 0.2 % and reads
  // "<1"; 3 of 500 is 0.6 % and reads "1".
  const int64_t percent =
      std::llround(100.0 * static_cast<double>(count) / static_cast<double>(row_total));
  return percent == 0 ? "<1" : std::to_string(percent);
}

// The ramp from 100 % at the top to 0 % at the bottom, the grid's height, with ticks and
// labels every 25 %.
void draw_colour_bar(cairo_t* cr, int32_t left) {
  const int32_t top = grid_top();
  const int32_t height = GRID_SIDE - 2;
  fill_box(cr, left - 1, top, BAR_WIDTH + 2, GRID_SIDE, HEAT_GRID);
  // Dividing by height − 1 makes the first row exactly share 1 and the last exactly share 0.
  for (int32_t y = 0; y < height; ++y)
    fill_box(cr, left, top + 1 + y, BAR_WIDTH, 1,
             heat_colour(1.0 - static_cast<double>(y) / (height - 1), false));
  for (int32_t percent = 0; percent <= 100; percent += 25) {
    // The same scale as the rows above: 100 % falls on the first row, 0 % on the last.
    const int32_t y = top + 1 + (height - 1) * (100 - percent) / 100;
    fill_box(cr, left + BAR_WIDTH + 1, y, TICK, 1, BLACK);
    // Centred on its tick, but held within the bar's ends, where half a line would stick out at
    // 100 % and 0 %.
    draw_text(cr, left + BAR_WIDTH + TICK + 4,
              std::clamp(y - line_height() / 2, top, top + GRID_SIDE - line_height()),
              std::to_string(percent) + " %", ink());
  }
}

// Row labels right-aligned against the grid's left edge, column labels reading upwards
// from just above its top edge, each centred on its row or column.
void draw_class_labels(cairo_t* cr) {
  TextStyle upward = ink();
  upward.upward = true;
  for (int32_t k = 0; k < COARSE_CLASSES; ++k) {
    draw_text(cr, grid_left() - MARGIN / 2, heat_cell_y(k) + (HEAT_CELL - line_height()) / 2,
              class_label(k), ink(TextAlign::Right));
    // Upward text is placed by its line box's left edge, so centring on the column uses the line
    // height, not the text's width.
    draw_text(cr, heat_cell_x(k) + (HEAT_CELL - line_height()) / 2, grid_top() - MARGIN / 2,
              class_label(k), upward);
  }
}

void draw_cells(cairo_t* cr, const Evaluation& e) {
  // One square in the grid's colour first; what the cells leave uncovered shows as the grid lines.
  fill_box(cr, grid_left(), grid_top(), GRID_SIDE, GRID_SIDE, HEAT_GRID);
  for (int32_t row = 0; row < COARSE_CLASSES; ++row) {
    const int32_t y = heat_cell_y(row);
    const int64_t row_total = e.per_class[row];
    for (int32_t column = 0; column < COARSE_CLASSES; ++column) {
      const int32_t x = heat_cell_x(column);
      const int64_t count = e.confusion[row][column];
      // A class without pictures has no shares, and dividing by its total would be a division by
      // 0. The whole row gets its own colour, without labels or diagonal frame.
      if (row_total == 0) {
        fill_box(cr, x, y, HEAT_CELL, HEAT_CELL, HEAT_NO_PICTURES);
        continue;
      }
      const Rgb colour =
          heat_colour(static_cast<double>(count) / static_cast<double>(row_total), count == 0);
      fill_box(cr, x, y, HEAT_CELL, HEAT_CELL, colour);
      // Comes after the fill, which would cover it, and before the test for 0, so a diagonal cell
      // that was never hit keeps its frame.
      if (row == column) outline_box(cr, x, y, HEAT_CELL, HEAT_CELL, 2, HEAT_DIAGONAL_FRAME);
      if (count == 0) continue;
      draw_text(cr, x + HEAT_CELL / 2, y + (HEAT_CELL - line_height()) / 2,
                percent_label(count, row_total),
                ink(TextAlign::Centre, dark(colour) ? LIGHT_INK : BLACK));
    }
  }
}

}  // namespace

Rgb heat_colour(double share, bool empty) {
  // Sets a count of 0 apart from a tiny share, which gets the ramp's pale first colour. The colour
  // bar passes false to show that colour at 0 %.
  if (empty) return HEAT_BACKGROUND;
  // Nine colours make eight intervals. Share 0.3 lands at 2.4, so low is 2 and t is 0.4: the
  // result lies 40 % of the way from {254, 217, 118} to {254, 178, 76}, which is {254, 201, 101}.
  const double at = std::clamp(share, 0.0, 1.0) * (RAMP.size() - 1);
  // Share 1 lands at 8, the last colour. Capping low at 7 makes t 1 there, which gives that colour
  // without reading past the ramp.
  const std::size_t low = std::min(static_cast<std::size_t>(at), RAMP.size() - 2);
  const double t = at - static_cast<double>(low);
  Rgb colour{};
  for (int32_t k = 0; k < 3; ++k)
    colour[k] =
        static_cast<uint8_t>(std::lround(RAMP[low][k] + t * (RAMP[low + 1][k] - RAMP[low][k])));
  return colour;
}

int32_t heat_cell_x(int32_t column) { return grid_left() + 1 + column * HEAT_PITCH; }

int32_t heat_cell_y(int32_t row) { return grid_top() + 1 + row * HEAT_PITCH; }

Image confusion_heat_map(const Evaluation& e) {
  const int32_t bar_left = grid_left() + GRID_SIDE + BAR_GAP;
  // The width repeats draw_colour_bar's offsets, with "100 %" as its widest label.
  Image image =
      make_image(bar_left + BAR_WIDTH + TICK + 4 + text_width("100 %", HEAT_TEXT_SIZE) + MARGIN,
                 grid_top() + GRID_SIDE + MARGIN, HEAT_BACKGROUND);
  {
    const ImageDrawing cr = draw_into(image);
    draw_text(cr.get(), MARGIN, MARGIN,
              "Coarse confusion matrix, " + std::to_string(e.pictures) + " test pictures", ink());
    draw_text(cr.get(), MARGIN, MARGIN + line_pitch(),
              "rows: true class; columns: class named; cells: % of the row's pictures", ink());
    draw_class_labels(cr.get());
    draw_cells(cr.get(), e);
    draw_colour_bar(cr.get(), bar_left);
  }  // drawn once the context is gone
  return image;
}
