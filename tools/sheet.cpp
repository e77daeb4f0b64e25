/*
 * Draws a contact sheet of a training file: one row per coarse class, one group of cells per fine
 * position. A single pass over the records fills each group from the left, and write_sheet adds
 * the file handling around it.
 */
#include "tools/sheet.h"

#include <stdexcept>
#include <string>

#include "dataset/training_file.h"
#include "io/atomic_file.h"
#include "io/read_file.h"
#include "tools/png.h"

namespace {

constexpr int32_t GROUP_WIDTH = SHEET_PER_CLASS * SHEET_CELL + (SHEET_PER_CLASS - 1) * SHEET_GAP;

}  // namespace

int32_t sheet_cell_x(int32_t fine, int32_t k) {
  return SHEET_GROUP_GAP + fine * (GROUP_WIDTH + SHEET_GROUP_GAP) + k * (SHEET_CELL + SHEET_GAP);
}

int32_t sheet_cell_y(int32_t coarse) { return SHEET_GAP + coarse * (SHEET_CELL + SHEET_GAP); }

// Each cell holds the k-th record of its class in file order, or SHEET_EMPTY grey.
Sheet make_sheet(const std::vector<uint8_t>& bytes) {
  Sheet sheet;
  // Asking for the cell one past the last group and row gives the picture's size with the closing
  // margins included.
  sheet.image = make_image(sheet_cell_x(FINE_PER_COARSE, 0), sheet_cell_y(COARSE_CLASSES),
                           {SHEET_BACKGROUND, SHEET_BACKGROUND, SHEET_BACKGROUND});
  for (int32_t c = 0; c < COARSE_CLASSES; ++c)
    for (int32_t f = 0; f < FINE_PER_COARSE; ++f)
      for (int32_t k = 0; k < SHEET_PER_CLASS; ++k)
        fill_box(sheet.image, sheet_cell_x(f, k), sheet_cell_y(c), SHEET_CELL, SHEET_CELL,
                 {SHEET_EMPTY, SHEET_EMPTY, SHEET_EMPTY});

  int32_t used[COARSE_CLASSES][FINE_PER_COARSE] = {};
  const int64_t records = static_cast<int64_t>(bytes.size()) / RECORD_BYTES;
  for (int64_t r = 0; r < records; ++r) {
    const uint8_t* record = bytes.data() + r * RECORD_BYTES;
    const int32_t c = record[0], f = record[1];
    // Must precede the indexing of used, since a label byte can be as high as 255.
    if (c >= COARSE_CLASSES || f >= FINE_PER_COARSE) {
      ++sheet.skipped;
      continue;
    }
    // A full class drops its further records without counting them as skipped, so shown and
    // skipped need not add up to the number of records.
    if (used[c][f] == SHEET_PER_CLASS) continue;
    draw_record_picture(sheet.image, sheet_cell_x(f, used[c][f]), sheet_cell_y(c), record,
                        SHEET_SCALE);
    ++used[c][f];
    ++sheet.shown;
  }
  return sheet;
}

Sheet write_sheet(const std::filesystem::path& in, const std::filesystem::path& out) {
  check_not_input(in, out);
  Sheet sheet = make_sheet(read_whole_file(in));
  // Thrown before write_png, so a file with nothing to show leaves an existing output untouched.
  if (sheet.shown == 0)
    throw std::runtime_error(in.string() + ": no picture to show (" +
                             std::to_string(sheet.skipped) +
                             " records with labels out of range, none in range)");
  write_png(out, sheet.image);
  return sheet;
}
