// A training record's picture on the canvas: Tab's random picture.
#pragma once

#include <cstdint>
#include <filesystem>

#include "dataset/canvas.h"
#include "dataset/training_file.h"

// Canvas byte 4p + 0, 1, 2 = blue, green, red byte p of the record, p = y × 32 + x; the
// fourth byte of each pixel is left as it was.
void copy_record_picture(const uint8_t* record, Canvas& canvas);

// Which record show_random_picture copied, and its labels as the file holds them.
struct ShownPicture {
  int64_t record = -1;  // −1: nothing was shown
  int64_t records = 0;  // whole records in the file
  int32_t coarse = -1;  // bytes 0 and 1 of the record
  int32_t fine = -1;
};

// Copies one record's picture, chosen by one random draw, into bytes 0..2 of every canvas
// pixel, reading that record alone. When the file cannot be opened or holds no whole
// record, the canvas is left as it was and nothing is drawn.
ShownPicture show_random_picture(Canvas& canvas, const std::filesystem::path& path = TRAINING_FILE);
