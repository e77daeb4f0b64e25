#include "figures/heat_map.h"

#include <gtest/gtest.h>

#include <set>

#include "classifier/evaluation_fixture.h"
#include "picture_fixture.h"

namespace {

// A point inside the cell, clear of the diagonal frame and of the label.
Rgb cell_colour(const Image& map, int32_t row, int32_t column) {
  return colour_at(map, heat_cell_x(column) + 4, heat_cell_y(row) + 4);
}

// Pixels of the cell that differ from its fill colour, the frame left out.
int64_t marked_pixels(const Image& map, int32_t row, int32_t column) {
  const Rgb fill = cell_colour(map, row, column);
  int64_t marked = 0;
  for (int32_t y = 2; y < HEAT_CELL - 2; ++y)
    for (int32_t x = 2; x < HEAT_CELL - 2; ++x)
      marked += colour_at(map, heat_cell_x(column) + x, heat_cell_y(row) + y) != fill;
  return marked;
}

int32_t brightness(Rgb c) { return c[0] + c[1] + c[2]; }

}  // namespace

TEST(HeatColour, WhiteWhenEmptyThenPaleToDarkAsTheShareGrows) {
  EXPECT_EQ(heat_colour(0.0, true), HEAT_BACKGROUND);
  EXPECT_EQ(heat_colour(0.0, false), (Rgb{255, 255, 204}));
  EXPECT_EQ(heat_colour(1.0, false), (Rgb{128, 0, 38}));
  EXPECT_NE(heat_colour(0.0, false), HEAT_BACKGROUND);
  for (int32_t k = 1; k <= 100; ++k)
    EXPECT_LT(brightness(heat_colour(k / 100.0, false)),
              brightness(heat_colour((k - 1) / 100.0, false)))
        << k;
}

// Shares over the row's pictures, those without a coarse answer included: class 0 has 4
// pictures, class 3 five, class 19 one; class 5 has none.
TEST(ConfusionHeatMap, CellsColouredByTheirShareOfTheRow) {
  const Image map = confusion_heat_map(hand_made_evaluation());
  EXPECT_EQ(map.pixels.size(), static_cast<std::size_t>(map.width) * map.height);
  EXPECT_GT(map.width, heat_cell_x(19) + HEAT_CELL);
  EXPECT_GT(map.height, heat_cell_y(19) + HEAT_CELL);

  EXPECT_EQ(cell_colour(map, 0, 0), heat_colour(3 / 4.0, false));
  EXPECT_EQ(cell_colour(map, 0, 3), heat_colour(1 / 4.0, false));
  EXPECT_EQ(cell_colour(map, 3, 0), heat_colour(2 / 5.0, false));
  EXPECT_EQ(cell_colour(map, 3, 3), heat_colour(2 / 5.0, false));
  EXPECT_EQ(cell_colour(map, 19, 0), heat_colour(1.0, false));
  EXPECT_EQ(cell_colour(map, 3, 1), HEAT_BACKGROUND);
  EXPECT_EQ(cell_colour(map, 19, 19), HEAT_BACKGROUND);
  for (int32_t column = 0; column < 20; ++column)
    EXPECT_EQ(cell_colour(map, 5, column), HEAT_NO_PICTURES) << column;
}

// A label in every cell with pictures, none in an empty one; a frame on the diagonal only;
// grid lines between cells.
TEST(ConfusionHeatMap, LabelsFramesAndGrid) {
  const Image map = confusion_heat_map(hand_made_evaluation());
  EXPECT_GT(marked_pixels(map, 0, 3), 0);
  EXPECT_GT(marked_pixels(map, 19, 0), 0);
  EXPECT_EQ(marked_pixels(map, 3, 1), 0);
  EXPECT_EQ(marked_pixels(map, 19, 19), 0);
  EXPECT_EQ(marked_pixels(map, 5, 5), 0);
  for (int32_t k : {0, 3, 19}) {
    EXPECT_EQ(colour_at(map, heat_cell_x(k), heat_cell_y(k)), HEAT_DIAGONAL_FRAME) << k;
    EXPECT_EQ(colour_at(map, heat_cell_x(k) + HEAT_CELL - 1, heat_cell_y(k) + HEAT_CELL / 2),
              HEAT_DIAGONAL_FRAME)
        << k;
  }
  EXPECT_EQ(colour_at(map, heat_cell_x(3), heat_cell_y(0)), heat_colour(1 / 4.0, false));
  EXPECT_EQ(colour_at(map, heat_cell_x(1) - 1, heat_cell_y(0) + 5), HEAT_GRID);
  EXPECT_EQ(colour_at(map, heat_cell_x(0) + 5, heat_cell_y(1) - 1), HEAT_GRID);
  EXPECT_EQ(heat_cell_x(1) - heat_cell_x(0), HEAT_PITCH);
  EXPECT_EQ(heat_cell_y(1) - heat_cell_y(0), HEAT_PITCH);
}

// Rows are named left of the grid and columns above it, every one: each label band has ink
// and no two column labels look alike.
TEST(ConfusionHeatMap, NamesItsRowsAndColumns) {
  const Image map = confusion_heat_map(hand_made_evaluation());
  std::set<std::vector<uint32_t>> columns;
  for (int32_t k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    EXPECT_GT(ink_in(map, 0, heat_cell_y(k), heat_cell_x(0) - 1, heat_cell_y(k) + HEAT_CELL,
                     HEAT_BACKGROUND),
              40);
    std::vector<uint32_t> label;
    const int32_t left = heat_cell_x(k), bottom = heat_cell_y(0) - 1;
    for (int32_t y = 0; y < bottom; ++y)
      for (int32_t x = left; x < left + HEAT_CELL; ++x)
        label.push_back(map.pixels[static_cast<std::size_t>(y * map.width + x)]);
    EXPECT_GT(ink_in(map, heat_cell_x(k), 60, heat_cell_x(k) + HEAT_CELL, heat_cell_y(0) - 1,
                     HEAT_BACKGROUND),
              40);
    columns.insert(label);
  }
  EXPECT_EQ(columns.size(), 20u);
}
