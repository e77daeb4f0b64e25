// A contact sheet of a training file as a PNG: one row per coarse class, top to bottom,
// its name on the left, and in each row five groups of columns, fine positions 0 to 4 from
// the left, each under its fine class's name and holding the first SHEET_PER_CLASS
// pictures of that class in file order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "draw/image.h"

constexpr int32_t SHEET_PER_CLASS = 4;
constexpr int32_t SHEET_SCALE = 2;       // screen pixels per picture pixel, each way
constexpr int32_t SHEET_GAP = 2;         // between pictures
constexpr int32_t SHEET_GROUP_GAP = 10;  // between fine positions
constexpr int32_t SHEET_CELL = 32 * SHEET_SCALE;
constexpr double SHEET_TEXT_SIZE = 12.0;
constexpr uint8_t SHEET_BACKGROUND = 32;  // grey behind and between the pictures
constexpr uint8_t SHEET_EMPTY = 80;       // grey of a cell with no picture
constexpr Rgb SHEET_INK = {230, 230, 230};

struct Sheet {
  Image image;
  int64_t shown = 0;    // pictures on the sheet
  int64_t skipped = 0;  // records whose labels are out of range
};

// Top left corner of cell (coarse c, fine f, picture k).
int32_t sheet_cell_x(int32_t fine, int32_t k);
int32_t sheet_cell_y(int32_t coarse);

// The band left of the pictures that holds the coarse names, and the line above each row
// of pictures that holds the fine names: widths and heights in pixels.
int32_t sheet_name_width();
int32_t sheet_caption_height();

// The sheet of the records in `bytes` (the program's layout); trailing bytes are ignored.
Sheet make_sheet(const std::vector<uint8_t>& bytes);

// Encodes the sheet as PNG and writes it to `out` (replaced only when complete); returns the
// sheet for the caller's summary. `out` may not be `in`.
Sheet write_sheet(const std::filesystem::path& in, const std::filesystem::path& out);
