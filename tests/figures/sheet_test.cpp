/*
 * Checks the sheet that shows the first four pictures of every class, one row per coarse class and
 * one group of cells per fine class. Small record files are written to a temporary folder, turned
 * into a sheet and read back, so drawing, file output and the reported counts are tested together.
 * The failure cases check that existing files stay as they were, and the last test works on the
 * image in memory.
 */
#include "figures/sheet.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "data_files.h"
#include "picture_fixture.h"

namespace {

constexpr Rgb BACKGROUND = {SHEET_BACKGROUND, SHEET_BACKGROUND, SHEET_BACKGROUND};

::testing::AssertionResult cell_is_grey(const Image& sheet, int32_t left, int32_t top,
                                        uint8_t grey) {
  for (int32_t y = 0; y < SHEET_CELL; ++y)
    for (int32_t x = 0; x < SHEET_CELL; ++x)
      if (colour_at(sheet, left + x, top + y) != Rgb{grey, grey, grey})
        return ::testing::AssertionFailure() << "not grey at (" << x << ", " << y << ")";
  return ::testing::AssertionSuccess();
}

// The pixels of a band as one row of values, to tell two labels apart.
std::vector<uint32_t> band(const Image& image, int32_t left, int32_t top, int32_t right,
                           int32_t bottom) {
  // Row by row from the top, with right and bottom excluded, so bands of equal size can be
  // compared as plain vectors.
  std::vector<uint32_t> pixels;
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x)
      pixels.push_back(image.pixels[static_cast<std::size_t>(y * image.width + x)]);
  return pixels;
}

}  // namespace

// Class (3, 2) has six records: the first four fill its cells in file order. Class (0, 0)
// has one: a picture, then three empty cells. Records with labels out of range are left out.
TEST(Sheet, CellsHoldTheFirstPicturesOfEachClassInFileOrder) {
  TempFolder folder;
  // Class (3, 2) stands at records 0, 2, 4, 6, 8 and 9. Records 3 and 7 are out of range, one by
  // its coarse label 20, the other by its fine label 5.
  const std::vector<Labels> labels = {{3, 2},  {0, 0}, {3, 2}, {20, 0}, {3, 2},
                                      {19, 4}, {3, 2}, {3, 5}, {3, 2},  {3, 2}};
  const std::vector<uint8_t> bytes = test_records(labels, 17);
  write_bytes(folder / "train.bin", bytes);
  const Sheet sheet = write_sheet(folder / "train.bin", folder / "sheet.png");
  // Four of class (3, 2) and one each of (0, 0) and (19, 4) make 6. Records 8 and 9 find no free
  // cell and count neither as shown nor as skipped.
  EXPECT_EQ(sheet.shown, 6);
  EXPECT_EQ(sheet.skipped, 2);

  const Image png = read_png(folder / "sheet.png");
  ASSERT_EQ(png.width, sheet.image.width);
  ASSERT_EQ(png.height, sheet.image.height);
  // The last cell is the fourth picture of fine class 4, and the sheet ends one group gap after
  // it.
  EXPECT_EQ(png.width, sheet_cell_x(4, 3) + SHEET_CELL + SHEET_GROUP_GAP);
  EXPECT_EQ(png.height, sheet_cell_y(19) + SHEET_CELL + SHEET_GAP);
  EXPECT_EQ(png.pixels, sheet.image.pixels);

  const std::size_t class_3_2[] = {0, 2, 4, 6};
  for (int32_t k = 0; k < 4; ++k)
    EXPECT_TRUE(
        shows_record(png, sheet_cell_x(2, k), sheet_cell_y(3), bytes, class_3_2[k], SHEET_SCALE))
        << k;
  EXPECT_TRUE(shows_record(png, sheet_cell_x(0, 0), sheet_cell_y(0), bytes, 1, SHEET_SCALE));
  EXPECT_TRUE(shows_record(png, sheet_cell_x(4, 0), sheet_cell_y(19), bytes, 5, SHEET_SCALE));
  for (int32_t k = 1; k < 4; ++k)
    EXPECT_TRUE(cell_is_grey(png, sheet_cell_x(0, k), sheet_cell_y(0), SHEET_EMPTY)) << k;
  // Class (3, 1) has no record at all, so even its first cell is empty.
  EXPECT_TRUE(cell_is_grey(png, sheet_cell_x(1, 0), sheet_cell_y(3), SHEET_EMPTY));
  EXPECT_EQ(colour_at(png, 0, 0), BACKGROUND);
  // Nothing but the input and the finished sheet may remain in the folder.
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"train.bin", "sheet.png"}));
}

TEST(Sheet, FailuresWriteNothing) {
  TempFolder folder;
  // Coarse 20 and fine 7 are both out of range, so the file can be read but leaves nothing to
  // draw.
  write_bytes(folder / "bad.bin", test_records({{20, 0}, {3, 7}}));
  write_bytes(folder / "good.bin", test_records({{1, 1}}));
  // Ten known bytes at the output path, so that any overwriting by a failed run shows.
  write_bytes(folder / "old.png", std::vector<uint8_t>(10, 3));
  struct Case {
    std::filesystem::path in, out;
    const char* message;
  };
  const Case cases[] = {
      {folder / "bad.bin", folder / "old.png",
       "no picture to show (2 records with labels out of range"},
      {folder / "missing.bin", folder / "old.png", "missing.bin: no such file"},
      {folder / "good.bin", folder / "good.bin", "is the input file"},
  };
  for (const Case& c : cases) {
    // Starts empty for each case, so a call that throws nothing fails the search below instead of
    // passing on the previous message.
    std::string message;
    try {
      write_sheet(c.in, c.out);
    } catch (const std::runtime_error& error) {
      message = error.what();
    }
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  EXPECT_EQ(read_bytes(folder / "old.png"), std::vector<uint8_t>(10, 3));
  EXPECT_EQ(read_bytes(folder / "good.bin"), test_records({{1, 1}}));
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"bad.bin", "good.bin", "old.png"}));
}

// Every row carries its coarse class's name left of the pictures and its five fine
// classes' names above their groups, in light ink on the dark background; no two rows'
// name bands look the same.
TEST(Sheet, EveryRowAndGroupIsNamed) {
  // One record is enough, since names are expected on all rows, with or without pictures.
  const Sheet sheet = make_sheet(test_records({{0, 0}}));
  const int32_t caption = sheet_caption_height();
  std::set<std::vector<uint32_t>> row_names;
  for (int32_t c = 0; c < 20; ++c) {
    SCOPED_TRACE(c);
    const int32_t top = sheet_cell_y(c);
    EXPECT_GT(ink_in(sheet.image, 0, top, sheet_name_width(), top + SHEET_CELL, BACKGROUND), 40);
    // Equal bands collapse into one set entry, so two rows with the same name would leave fewer
    // than 20.
    row_names.insert(band(sheet.image, 0, top, sheet_name_width(), top + SHEET_CELL));
    for (int32_t f = 0; f < 5; ++f)
      EXPECT_GT(ink_in(sheet.image, sheet_cell_x(f, 0), top - caption, sheet_cell_x(f, 3),
                       top - SHEET_GAP, BACKGROUND),
                20)
          << f;
  }
  EXPECT_EQ(row_names.size(), 20u);
  EXPECT_LT(sheet_name_width(), sheet_cell_x(0, 0));
  // A point just right of the name column must be bare background, so the name of row 5 does not
  // run through it towards the pictures.
  EXPECT_EQ(colour_at(sheet.image, sheet_name_width() + 2, sheet_cell_y(5) + 2), BACKGROUND);
}
