#include "tools/sheet.h"

#include <png.h>

#include <stdexcept>
#include <string>

#include "dataset/training_file.h"
#include "tools/file_io.h"

namespace {

constexpr int32_t GROUP_WIDTH = SHEET_PER_CLASS * SHEET_CELL + (SHEET_PER_CLASS - 1) * SHEET_GAP;

void fill_cell(Sheet& sheet, int32_t left, int32_t top, uint8_t grey) {
  for (int32_t y = top; y < top + SHEET_CELL; ++y)
    for (int32_t x = left; x < left + SHEET_CELL; ++x)
      for (int32_t channel = 0; channel < 3; ++channel)
        sheet.rgb[(static_cast<std::size_t>(y) * sheet.width + x) * 3 + channel] = grey;
}

// Picture pixel (x, y) fills a SHEET_SCALE × SHEET_SCALE block: red, green, blue from the
// planes at byte y × 32 + x.
void draw_picture(Sheet& sheet, int32_t left, int32_t top, const uint8_t* record) {
  for (int32_t y = 0; y < SHEET_CELL; ++y)
    for (int32_t x = 0; x < SHEET_CELL; ++x) {
      const int64_t p = (y / SHEET_SCALE) * 32 + x / SHEET_SCALE;
      uint8_t* pixel = &sheet.rgb[(static_cast<std::size_t>(top + y) * sheet.width + left + x) * 3];
      pixel[0] = record[RED_OFFSET + p];
      pixel[1] = record[GREEN_OFFSET + p];
      pixel[2] = record[BLUE_OFFSET + p];
    }
}

std::vector<uint8_t> png_of(const Sheet& sheet) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(sheet.width);
  image.height = static_cast<png_uint_32>(sheet.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  const png_int_32 stride = sheet.width * 3;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, sheet.rgb.data(), stride, nullptr))
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  std::vector<uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, sheet.rgb.data(), stride, nullptr))
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  png.resize(size);
  return png;
}

}  // namespace

int32_t sheet_cell_x(int32_t fine, int32_t k) {
  return SHEET_GROUP_GAP + fine * (GROUP_WIDTH + SHEET_GROUP_GAP) + k * (SHEET_CELL + SHEET_GAP);
}

int32_t sheet_cell_y(int32_t coarse) { return SHEET_GAP + coarse * (SHEET_CELL + SHEET_GAP); }

// Each cell holds the k-th record of its class in file order, or SHEET_EMPTY grey.
Sheet make_sheet(const std::vector<uint8_t>& bytes) {
  Sheet sheet;
  sheet.width = sheet_cell_x(FINE_PER_COARSE, 0);
  sheet.height = sheet_cell_y(COARSE_CLASSES);
  sheet.rgb.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 3, SHEET_BACKGROUND);
  for (int32_t c = 0; c < COARSE_CLASSES; ++c)
    for (int32_t f = 0; f < FINE_PER_COARSE; ++f)
      for (int32_t k = 0; k < SHEET_PER_CLASS; ++k)
        fill_cell(sheet, sheet_cell_x(f, k), sheet_cell_y(c), SHEET_EMPTY);

  int32_t used[COARSE_CLASSES][FINE_PER_COARSE] = {};
  const int64_t records = static_cast<int64_t>(bytes.size()) / RECORD_BYTES;
  for (int64_t r = 0; r < records; ++r) {
    const uint8_t* record = bytes.data() + r * RECORD_BYTES;
    const int32_t c = record[0], f = record[1];
    if (c >= COARSE_CLASSES || f >= FINE_PER_COARSE) {
      ++sheet.skipped;
      continue;
    }
    if (used[c][f] == SHEET_PER_CLASS) continue;
    draw_picture(sheet, sheet_cell_x(f, used[c][f]), sheet_cell_y(c), record);
    ++used[c][f];
    ++sheet.shown;
  }
  return sheet;
}

Sheet write_sheet(const std::filesystem::path& in, const std::filesystem::path& out) {
  check_not_input(in, out);
  Sheet sheet = make_sheet(read_whole_file(in));
  if (sheet.shown == 0)
    throw std::runtime_error(in.string() + ": no picture to show (" +
                             std::to_string(sheet.skipped) +
                             " records with labels out of range, none in range)");
  const std::vector<uint8_t> png = png_of(sheet);
  write_file_atomically(out, [&png](std::FILE* file) { put_bytes(file, png.data(), png.size()); });
  return sheet;
}
