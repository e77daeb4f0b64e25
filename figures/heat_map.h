// The 20 × 20 coarse confusion matrix of an evaluation as a heat map: rows the true coarse
// class from the top, columns the class named from the left, each named on the picture
// (rows on the left, columns above, read upwards), each cell coloured by its share of the
// row's pictures and labelled with it in percent; a colour scale on the right.
#pragma once

#include <cstdint>

#include "classifier/evaluation.h"
#include "draw/image.h"

constexpr int32_t HEAT_CELL = 36;              // pixels each way of one cell
constexpr int32_t HEAT_PITCH = HEAT_CELL + 1;  // a grid line between cells
constexpr double HEAT_TEXT_SIZE = 13.0;
constexpr Rgb HEAT_BACKGROUND = {255, 255, 255};
constexpr Rgb HEAT_GRID = {200, 200, 200};
constexpr Rgb HEAT_NO_PICTURES = {150, 150, 150};  // every cell of a class with no test picture
constexpr Rgb HEAT_DIAGONAL_FRAME = {0, 0, 0};     // outlines the right answers

// Colour of a share 0..1 of a row: white for an empty cell (count 0), otherwise from pale
// yellow through orange to dark red at 1, linear in the share.
Rgb heat_colour(double share, bool empty);

// Top left corner of the cell in row `row` (true class) and column `column` (class named).
int32_t heat_cell_x(int32_t column);
int32_t heat_cell_y(int32_t row);

// The picture. A cell's share is its count over the row's pictures, those with no coarse
// answer included, so such a row adds up to less than 100 %.
Image confusion_heat_map(const Evaluation& evaluation);
