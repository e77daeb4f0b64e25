#include "tools/sheet.h"

#include <gtest/gtest.h>
#include <png.h>

#include <stdexcept>

#include "tool_fixture.h"

namespace {

struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Decodes a PNG file with libpng into 8-bit RGB.
Picture read_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.string().c_str()))
    throw std::runtime_error(std::string("cannot read PNG: ") + image.message);
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  picture.width = static_cast<int32_t>(image.width);
  picture.height = static_cast<int32_t>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr))
    throw std::runtime_error(std::string("cannot decode PNG: ") + image.message);
  return picture;
}

const uint8_t* pixel(const Picture& p, int32_t x, int32_t y) {
  return &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
}

// Every screen pixel of the cell holds the record's picture pixel it scales up.
::testing::AssertionResult cell_shows(const Picture& sheet, int32_t left, int32_t top,
                                      const std::vector<uint8_t>& bytes, std::size_t record) {
  const uint8_t* r = bytes.data() + record * TEST_RECORD_BYTES;
  for (int32_t y = 0; y < SHEET_CELL; ++y)
    for (int32_t x = 0; x < SHEET_CELL; ++x) {
      const int32_t p = (y / SHEET_SCALE) * 32 + x / SHEET_SCALE;
      const uint8_t* s = pixel(sheet, left + x, top + y);
      if (s[0] != r[2 + p] || s[1] != r[2 + 1024 + p] || s[2] != r[2 + 2048 + p])
        return ::testing::AssertionFailure()
               << "record " << record << " differs at (" << x << ", " << y << ")";
    }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult cell_is_grey(const Picture& sheet, int32_t left, int32_t top,
                                        uint8_t grey) {
  for (int32_t y = 0; y < SHEET_CELL; ++y)
    for (int32_t x = 0; x < SHEET_CELL; ++x)
      for (int32_t channel = 0; channel < 3; ++channel)
        if (pixel(sheet, left + x, top + y)[channel] != grey)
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
  EXPECT_EQ(sheet.shown, 6);
  EXPECT_EQ(sheet.skipped, 2);

  const Picture png = read_png(folder / "sheet.png");
  ASSERT_EQ(png.width, sheet.width);
  ASSERT_EQ(png.height, sheet.height);
  EXPECT_EQ(png.width, sheet_cell_x(4, 3) + SHEET_CELL + SHEET_GROUP_GAP);
  EXPECT_EQ(png.height, sheet_cell_y(19) + SHEET_CELL + SHEET_GAP);
  EXPECT_EQ(png.rgb, sheet.rgb);

  const std::size_t class_3_2[] = {0, 2, 4, 6};
  for (int32_t k = 0; k < 4; ++k)
    EXPECT_TRUE(cell_shows(png, sheet_cell_x(2, k), sheet_cell_y(3), bytes, class_3_2[k])) << k;
  EXPECT_TRUE(cell_shows(png, sheet_cell_x(0, 0), sheet_cell_y(0), bytes, 1));
  EXPECT_TRUE(cell_shows(png, sheet_cell_x(4, 0), sheet_cell_y(19), bytes, 5));
  for (int32_t k = 1; k < 4; ++k)
    EXPECT_TRUE(cell_is_grey(png, sheet_cell_x(0, k), sheet_cell_y(0), SHEET_EMPTY)) << k;
  EXPECT_TRUE(cell_is_grey(png, sheet_cell_x(1, 0), sheet_cell_y(3), SHEET_EMPTY));
  EXPECT_EQ(pixel(png, 0, 0)[0], SHEET_BACKGROUND);
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"train.bin", "sheet.png"}));
}

TEST(Sheet, FailuresWriteNothing) {
  TempFolder folder;
  write_bytes(folder / "bad.bin", test_records({{20, 0}, {3, 7}}));
  write_bytes(folder / "good.bin", test_records({{1, 1}}));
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
