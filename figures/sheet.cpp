/*
 * Lays out and paints a grid of record pictures, then saves it as a PNG. write_sheet checks the
 * paths, reads the input and hands its bytes to make_sheet, which sizes the image and paints the
 * names, the grey cells and the records in that order. All three take their positions from
 * sheet_cell_x and sheet_cell_y, so a change of spacing there moves them together. The Sheet
 * carries the image with the counts that write_sheet tests before it writes.
 */
#include "figures/sheet.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "dataset/labels.h"
#include "dataset/training_file.h"
#include "draw/image_drawing.h"
#include "draw/png_write.h"
#include "draw/shapes.h"
#include "draw/text.h"
#include "figures/record_picture.h"
#include "io/atomic_file.h"
#include "io/read_file.h"

namespace {

// Four 64-pixel cells and the three gaps between them: 4 × 64 + 3 × 2 = 262.
constexpr int32_t GROUP_WIDTH = SHEET_PER_CLASS * SHEET_CELL + (SHEET_PER_CLASS - 1) * SHEET_GAP;
constexpr Rgb BACKGROUND = {SHEET_BACKGROUND, SHEET_BACKGROUND, SHEET_BACKGROUND};
constexpr Rgb EMPTY = {SHEET_EMPTY, SHEET_EMPTY, SHEET_EMPTY};

constexpr TextStyle SHEET_TEXT = {.size = SHEET_TEXT_SIZE, .colour = SHEET_INK};

// The names: the coarse one centred on its row's pictures, each fine one over its group.
void draw_names(cairo_t* cr) {
  const int32_t line = text_line_height(SHEET_TEXT_SIZE);
  for (int32_t c = 0; c < COARSE_CLASSES; ++c) {
    draw_text(cr, SHEET_GROUP_GAP, sheet_cell_y(c) + (SHEET_CELL - line) / 2, coarse_name(c),
              SHEET_TEXT);
    for (int32_t f = 0; f < FINE_PER_COARSE; ++f)
      draw_text(cr, sheet_cell_x(f, 0), sheet_cell_y(c) - sheet_caption_height(), label_name(c, f),
                SHEET_TEXT);
  }
}

// Each class's first SHEET_PER_CLASS records in file order over its grey cells.
void draw_records(cairo_t* cr, const std::vector<uint8_t>& bytes, Sheet& sheet) {
  // Pictures placed so far per class, which is also the k of its next free cell.
  int32_t used[COARSE_CLASSES][FINE_PER_COARSE] = {};
  const int64_t records = static_cast<int64_t>(bytes.size()) / RECORD_BYTES;
  for (int64_t r = 0; r < records; ++r) {
    const uint8_t* record = bytes.data() + r * RECORD_BYTES;
    const int32_t c = record[0], f = record[1];
    // Must come before `used` is read, since c and f index it and a label byte can be as high as
    // 255.
    if (c >= COARSE_CLASSES || f >= FINE_PER_COARSE) {
      ++sheet.skipped;
      continue;
    }
    // Further records of a full class count neither as shown nor as skipped.
    if (used[c][f] == SHEET_PER_CLASS) continue;
    draw_record_picture(cr, sheet_cell_x(f, used[c][f]), sheet_cell_y(c), record, SHEET_SCALE);
    ++used[c][f];
    ++sheet.shown;
  }
}

}  // namespace

int32_t sheet_name_width() {
  int32_t widest = 0;
  for (const char* name : COARSE_NAMES)
    widest = std::max(widest, text_width(name, SHEET_TEXT_SIZE));
  return SHEET_GROUP_GAP + widest;
}

int32_t sheet_caption_height() { return text_line_height(SHEET_TEXT_SIZE) + SHEET_GAP; }

// Fine 1, k 2 starts 10 + 1 × (262 + 10) + 2 × (64 + 2) = 414 pixels right of the name band.
int32_t sheet_cell_x(int32_t fine, int32_t k) {
  return sheet_name_width() + SHEET_GROUP_GAP + fine * (GROUP_WIDTH + SHEET_GROUP_GAP) +
         k * (SHEET_CELL + SHEET_GAP);
}

int32_t sheet_cell_y(int32_t coarse) {
  return SHEET_GAP + sheet_caption_height() +
         coarse * (sheet_caption_height() + SHEET_CELL + SHEET_GAP);
}

// Each cell holds the k-th record of its class in file order, or SHEET_EMPTY grey. The
// drawing ends with the context, before the sheet is handed back.
Sheet make_sheet(const std::vector<uint8_t>& bytes) {
  Sheet sheet;
  // One past the last fine position gives the width: the last group's right edge plus a group gap
  // as margin.
  sheet.image = make_image(sheet_cell_x(FINE_PER_COARSE, 0),
                           sheet_cell_y(COARSE_CLASSES - 1) + SHEET_CELL + SHEET_GAP, BACKGROUND);
  {
    const ImageDrawing cr = draw_into(sheet.image);
    draw_names(cr.get());
    for (int32_t c = 0; c < COARSE_CLASSES; ++c)
      for (int32_t f = 0; f < FINE_PER_COARSE; ++f)
        for (int32_t k = 0; k < SHEET_PER_CLASS; ++k)
          fill_box(cr.get(), sheet_cell_x(f, k), sheet_cell_y(c), SHEET_CELL, SHEET_CELL, EMPTY);
    draw_records(cr.get(), bytes, sheet);
  }
  return sheet;
}

Sheet write_sheet(const std::filesystem::path& in, const std::filesystem::path& out) {
  check_not_input(in, out);
  check_output_file(out);  // before the input: what a stream gave cannot be read again
  Sheet sheet = make_sheet(read_whole_file(in));
  // Thrown before write_png, so nothing is written to `out` for a sheet without pictures.
  if (sheet.shown == 0)
    throw std::runtime_error(in.string() + ": no picture to show (" +
                             std::to_string(sheet.skipped) +
                             " records with labels out of range, none in range)");
  write_png(out, sheet.image);
  return sheet;
}
