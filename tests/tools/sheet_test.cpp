/*
 * Writes sheets from small made-up record files and checks the PNG on disk, decoded again, against
 * the records' own pixels. A coarse class is a row of the sheet and a fine position a group of
 * four cells in it. The second test covers the refusals, which must leave the folder as it was.
 */
#include "tools/sheet.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "picture_fixture.h"
#include "tool_fixture.h"

namespace {

::testing::AssertionResult cell_is_grey(const RgbImage& sheet, int32_t left, int32_t top,
                                        uint8_t grey) {
  // Compares all three channels; the point reported is relative to the cell's corner.
  for (int32_t y = 0; y < SHEET_CELL; ++y)
    for (int32_t x = 0; x < SHEET_CELL; ++x)
      for (int32_t channel = 0; channel < 3; ++channel)
        if (pixel_at(sheet, left + x, top + y)[channel] != grey)
          return ::testing::AssertionFailure() << "not grey at (" << x << ", " << y << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace

// Class (3, 2) has six records: the first four fill its cells in file order. Class (0, 0)
// has one: a picture, then three empty cells. Records with labels out of range are left out.
TEST(Sheet, CellsHoldTheFirstPicturesOfEachClassInFileOrder) {
  TempFolder folder;
  const std::vector<Labels> labels = {{3, 2},  {0, 0}, {3, 2}, {20, 0}, {3, 2},
                                      {19, 4}, {3, 2}, {3, 5}, {3, 2},  {3, 2}};
  const std::vector<uint8_t> bytes = test_records(labels, 17);
  write_bytes(folder / "train.bin", bytes);
  const Sheet sheet = write_sheet(folder / "train.bin", folder / "sheet.png");
  // Four of class (3, 2), one of (0, 0) and one of (19, 4). Records 3 and 7 are the skipped ones;
  // 8 and 9 are valid but find their class full, so they count in neither figure.
  EXPECT_EQ(sheet.shown, 6);
  EXPECT_EQ(sheet.skipped, 2);

  const RgbImage png = read_png(folder / "sheet.png");
  ASSERT_EQ(png.width, sheet.image.width);
  ASSERT_EQ(png.height, sheet.image.height);
  // The last cell of the last group, plus its width and the right margin; the height follows
  // likewise from row 19.
  EXPECT_EQ(png.width, sheet_cell_x(4, 3) + SHEET_CELL + SHEET_GROUP_GAP);
  EXPECT_EQ(png.height, sheet_cell_y(19) + SHEET_CELL + SHEET_GAP);
  EXPECT_EQ(png.rgb, sheet.image.rgb);

  // Indices into labels of the first four (3, 2) records.
  const std::size_t class_3_2[] = {0, 2, 4, 6};
  for (int32_t k = 0; k < 4; ++k)
    EXPECT_TRUE(
        shows_record(png, sheet_cell_x(2, k), sheet_cell_y(3), bytes, class_3_2[k], SHEET_SCALE))
        << k;
  EXPECT_TRUE(shows_record(png, sheet_cell_x(0, 0), sheet_cell_y(0), bytes, 1, SHEET_SCALE));
  // The far corner group, where an error in the spacing would have added up most.
  EXPECT_TRUE(shows_record(png, sheet_cell_x(4, 0), sheet_cell_y(19), bytes, 5, SHEET_SCALE));
  for (int32_t k = 1; k < 4; ++k)
    EXPECT_TRUE(cell_is_grey(png, sheet_cell_x(0, k), sheet_cell_y(0), SHEET_EMPTY)) << k;
  // Class (3, 1) has no record, though its neighbour in the same row is full.
  EXPECT_TRUE(cell_is_grey(png, sheet_cell_x(1, 0), sheet_cell_y(3), SHEET_EMPTY));
  EXPECT_EQ(pixel_at(png, 0, 0)[0], SHEET_BACKGROUND);
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"train.bin", "sheet.png"}));
}

TEST(Sheet, FailuresWriteNothing) {
  TempFolder folder;
  // One coarse and one fine label out of range, which gives the 2 in the expected message.
  write_bytes(folder / "bad.bin", test_records({{20, 0}, {3, 7}}));
  write_bytes(folder / "good.bin", test_records({{1, 1}}));
  // Not a PNG at all, so any write to it would show in the bytes compared at the end.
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
    // Stays empty if nothing is thrown, and then the search below fails the case.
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
  // No partial output may remain, nor may missing.bin have been created.
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"bad.bin", "good.bin", "old.png"}));
}
