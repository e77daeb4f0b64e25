// A contact sheet of wrongly named test pictures, one a row: the test picture, the first
// training picture of its true class, the first training picture of the class it was
// named as (grey when there is none), then its record number, the two classes' names and
// the confidence.
#pragma once

#include <cstdint>
#include <vector>

#include "classifier/evaluation.h"
#include "draw/image.h"

constexpr int32_t MISTAKE_ROWS = 12;  // wrong answers on the sheet, at most
constexpr int32_t MISTAKE_SCALE = 2;  // sheet pixels per picture pixel, each way
constexpr int32_t MISTAKE_CELL = 32 * MISTAKE_SCALE;
constexpr int32_t MISTAKE_GAP = 6;
constexpr double MISTAKE_TEXT_SIZE = 13.0;
constexpr Rgb MISTAKE_BACKGROUND = {255, 255, 255};
constexpr Rgb MISTAKE_NO_PICTURE = {150, 150, 150};

// The `count` wrong answers given with the highest confidence, ties in file order.
std::vector<Mistake> surest_mistakes(const Evaluation& evaluation, int32_t count);

// Top left corner of picture `column` (0 test, 1 true class, 2 class named) of row `row`.
int32_t mistake_picture_x(int32_t column);
int32_t mistake_row_y(int32_t row);

// The sheet of `shown`, whose records are in `test`; the class pictures come from `train`.
// Both in the program's layout with labels in range.
Image mistake_sheet(const std::vector<Mistake>& shown, const std::vector<uint8_t>& test,
                       const std::vector<uint8_t>& train);

// The first record of class (coarse, fine) in `records`, or −1.
int64_t first_record_of(const std::vector<uint8_t>& records, int32_t coarse, int32_t fine);

// "coarse name / fine name" of a class; "no coarse class" or "COARSE / no fine class" for
// a stage that chose nothing.
std::string class_text(int32_t coarse, int32_t fine);
