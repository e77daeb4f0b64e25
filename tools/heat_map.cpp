/*
 * Turns an evaluation's confusion counts into an annotated picture: a heading, a square grid with
 * one row per true class, and a colour bar that explains the shades. Positions derive from the
 * constants below and from grid_left, so the grid, its labels and the public cell coordinates stay
 * aligned. Each cell's count is divided by its row's total, and that share picks both the fill and
 * the label. The bar is painted with heat_colour too, so a change to the ramp shows in both
 * places.
 */
#include "tools/heat_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "classifier/coarse_names.h"

namespace {

constexpr int32_t MARGIN = 12;
constexpr int32_t TEXT_PIXELS = GLYPH_HEIGHT * HEAT_TEXT_SCALE;  // height of a line of text
constexpr int32_t LINE_PITCH = TEXT_PIXELS + 8;
constexpr int32_t GRID_TOP = MARGIN + 3 * LINE_PITCH;
// Every cell takes one pitch, and the extra pixel closes the grid at its right and bottom edges;
// heat_cell_x and heat_cell_y start one pixel in to match.
constexpr int32_t GRID_SIDE = COARSE_CLASSES * HEAT_PITCH + 1;
constexpr int32_t BAR_GAP = 24, BAR_WIDTH = 24, TICK = 6;
constexpr Rgb INK = {0, 0, 0};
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

// Left edge of the grid: the longest class name, a space, the two-digit row number.
int32_t grid_left() {
  int32_t widest = 0;
  for (const char* name : COARSE_NAMES)
    widest = std::max(widest, text_width(name, HEAT_TEXT_SCALE));
  // The sum runs from left to right: margin, name column, margin, row number, margin.
  // confusion_heat_map right-aligns the row numbers one MARGIN before this edge, so the two must
  // change together.
  return MARGIN + widest + MARGIN + text_width("19", HEAT_TEXT_SCALE) + MARGIN;
}

// Weighs the channels by perceived brightness to choose the ink. Of the ramp's steps, {253, 141,
// 60} comes to about 165 and keeps black text, while {252, 78, 42} comes to about 126 and gets
// white.
bool dark(Rgb colour) { return 0.299 * colour[0] + 0.587 * colour[1] + 0.114 * colour[2] < 150.0; }

// The cell's label: its share in whole percent, "<1" for a share that rounds to 0.
std::string percent_label(int64_t count, int64_t row_total) {
  // Needs a row_total other than zero; the caller has already dealt with empty rows and zero
  // counts. Halves round up: 1 of 200 gives "1", 1 of 300 gives "<1", and 999 of 1000 gives "100".
  const int64_t percent =
      std::llround(100.0 * static_cast<double>(count) / static_cast<double>(row_total));
  return percent == 0 ? "<1" : std::to_string(percent);
}

// A two-pixel outline just inside the cell's edge.
void frame_cell(RgbImage& image, int32_t left, int32_t top) {
  fill_box(image, left, top, HEAT_CELL, 2, HEAT_DIAGONAL_FRAME);
  fill_box(image, left, top + HEAT_CELL - 2, HEAT_CELL, 2, HEAT_DIAGONAL_FRAME);
  fill_box(image, left, top, 2, HEAT_CELL, HEAT_DIAGONAL_FRAME);
  fill_box(image, left + HEAT_CELL - 2, top, 2, HEAT_CELL, HEAT_DIAGONAL_FRAME);
}

// The ramp from 100 % at the top to 0 % at the bottom, the grid's height, with ticks and
// labels every 25 %.
void draw_colour_bar(RgbImage& image, int32_t left) {
  const int32_t height = GRID_SIDE - 2;
  fill_box(image, left - 1, GRID_TOP, BAR_WIDTH + 2, GRID_SIDE, HEAT_GRID);
  // One strip per pixel row; dividing by height - 1 makes the first strip exactly share 1 and the
  // last exactly share 0.
  for (int32_t y = 0; y < height; ++y)
    fill_box(image, left, GRID_TOP + 1 + y, BAR_WIDTH, 1,
             heat_colour(1.0 - static_cast<double>(y) / (height - 1), false));
  for (int32_t percent = 0; percent <= 100; percent += 25) {
    // Uses the same height - 1 scale as the strips, so each tick meets the colour of its
    // percentage: 100 lands on the first strip and 0 on the last.
    const int32_t y = GRID_TOP + 1 + (height - 1) * (100 - percent) / 100;
    fill_box(image, left + BAR_WIDTH + 1, y, TICK, 1, INK);
    // Labels are centred on their ticks, but the clamp keeps those of 100 % and 0 % from sticking
    // out above or below the bar.
    draw_text(image, left + BAR_WIDTH + TICK + 4,
              std::clamp(y - TEXT_PIXELS / 2, GRID_TOP, GRID_TOP + GRID_SIDE - TEXT_PIXELS),
              std::to_string(percent) + " %", HEAT_TEXT_SCALE, INK);
  }
}

}  // namespace

Rgb heat_colour(double share, bool empty) {
  if (empty) return HEAT_BACKGROUND;
  // Stretches the share over the ramp's eight intervals. Share 0.3 gives 2.4: interval 2, 0.4 of
  // the way along, so {254, 217, 118} and {254, 178, 76} blend to {254, 201, 101}.
  const double at = std::clamp(share, 0.0, 1.0) * (RAMP.size() - 1);
  // Share 1 gives position 8, which has no step after it; capping low at 7 makes t equal 1 and
  // yields the last step without reading past the array.
  const std::size_t low = std::min(static_cast<std::size_t>(at), RAMP.size() - 2);
  const double t = at - static_cast<double>(low);
  Rgb colour{};
  for (int32_t k = 0; k < 3; ++k)
    colour[k] =
        static_cast<uint8_t>(std::lround(RAMP[low][k] + t * (RAMP[low + 1][k] - RAMP[low][k])));
  return colour;
}

int32_t heat_cell_x(int32_t column) { return grid_left() + 1 + column * HEAT_PITCH; }

int32_t heat_cell_y(int32_t row) { return GRID_TOP + 1 + row * HEAT_PITCH; }

RgbImage confusion_heat_map(const Evaluation& e) {
  const int32_t left = grid_left();
  const int32_t bar_left = left + GRID_SIDE + BAR_GAP;
  // The width repeats the offsets draw_colour_bar uses for its ticks and labels, including the 4
  // pixels before the text, and reserves room for the widest label.
  RgbImage image =
      make_image(bar_left + BAR_WIDTH + TICK + 4 + text_width("100 %", HEAT_TEXT_SCALE) + MARGIN,
                 GRID_TOP + GRID_SIDE + MARGIN, HEAT_BACKGROUND);

  draw_text(image, MARGIN, MARGIN,
            "Coarse confusion matrix, " + std::to_string(e.pictures) + " test pictures",
            HEAT_TEXT_SCALE, INK);
  draw_text(image, MARGIN, MARGIN + LINE_PITCH,
            "rows: true class; columns: class named; cells: % of the row's pictures",
            HEAT_TEXT_SCALE, INK);
  const int32_t header_y = MARGIN + 2 * LINE_PITCH;
  draw_text(image, MARGIN, header_y, "true class", HEAT_TEXT_SCALE, INK);
  for (int32_t column = 0; column < COARSE_CLASSES; ++column) {
    const std::string number = std::to_string(column);
    draw_text(image, heat_cell_x(column) + (HEAT_CELL - text_width(number, HEAT_TEXT_SCALE)) / 2,
              header_y, number, HEAT_TEXT_SCALE, INK);
  }

  // Painted before the cells, so whatever they leave uncovered remains as the grid lines.
  fill_box(image, left, GRID_TOP, GRID_SIDE, GRID_SIDE, HEAT_GRID);
  for (int32_t row = 0; row < COARSE_CLASSES; ++row) {
    const int32_t y = heat_cell_y(row);
    const int32_t text_y = y + (HEAT_CELL - TEXT_PIXELS) / 2;
    const std::string number = std::to_string(row);
    draw_text(image, MARGIN, text_y, coarse_name(row), HEAT_TEXT_SCALE, INK);
    draw_text(image, left - MARGIN - text_width(number, HEAT_TEXT_SCALE), text_y, number,
              HEAT_TEXT_SCALE, INK);
    const int64_t row_total = e.per_class[row];
    for (int32_t column = 0; column < COARSE_CLASSES; ++column) {
      const int32_t x = heat_cell_x(column);
      const int64_t count = e.confusion[row][column];
      // A class without pictures has no shares, and dividing by its total would be a division by
      // zero. The whole row gets its own colour, with neither diagonal frame nor labels.
      if (row_total == 0) {
        fill_box(image, x, y, HEAT_CELL, HEAT_CELL, HEAT_NO_PICTURES);
        continue;
      }
      const Rgb colour =
          heat_colour(static_cast<double>(count) / static_cast<double>(row_total), count == 0);
      fill_box(image, x, y, HEAT_CELL, HEAT_CELL, colour);
      // Framed before the zero-count exit, so the diagonal stays marked even when no picture of
      // the class was recognised.
      if (row == column) frame_cell(image, x, y);
      if (count == 0) continue;
      const std::string label = percent_label(count, row_total);
      draw_text(image, x + (HEAT_CELL - text_width(label, HEAT_TEXT_SCALE)) / 2, text_y, label,
                HEAT_TEXT_SCALE, dark(colour) ? LIGHT_INK : INK);
    }
  }
  draw_colour_bar(image, bar_left);
  return image;
}
