/*
 * Checks drawing on small grey pictures by comparing pixels with the colours worked out from
 * position and scale, including shapes that run over an edge. A picture then goes through
 * write_png and back through read_png, and must return unchanged. The last tests cover the coarse
 * class names, first against fixed values and then, where the real data is present, against its
 * list.
 */
#include "tools/image.h"

#include <gtest/gtest.h>

#include <fstream>

#include "picture_fixture.h"
#include "tool_fixture.h"
#include "classifier/coarse_names.h"
#include "tools/png.h"

namespace {

constexpr Rgb RED = {200, 10, 20};
constexpr Rgb GREY = {90, 90, 90};

bool is(const RgbImage& image, int32_t x, int32_t y, Rgb colour) {
  const uint8_t* p = pixel_at(image, x, y);
  return p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2];
}

}  // namespace

TEST(FillBox, FillsInsideThePictureOnly) {
  RgbImage image = make_image(6, 4, GREY);
  // The box spans columns 4 to 8 and rows -1 to 1. In a 6 × 4 picture only columns 4 and 5 of rows
  // 0 and 1 remain.
  fill_box(image, 4, -1, 5, 3, RED);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x)
      EXPECT_TRUE(is(image, x, y, x >= 4 && y < 2 ? RED : GREY)) << x << "," << y;
}

// The glyph of '-' is its fourth row, full width: at scale 2, rows 6 and 7 of the text.
TEST(DrawText, GlyphPixelsBecomeScaledBlocks) {
  RgbImage image = make_image(40, 20, GREY);
  draw_text(image, 3, 2, "-", 2, RED);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      const bool inked = x >= 3 && x < 3 + 10 && y >= 2 + 6 && y < 2 + 8;
      EXPECT_TRUE(is(image, x, y, inked ? RED : GREY)) << x << "," << y;
    }
  // A character is 5 wide and the next starts 6 further on, with no gap counted after the last:
  // "ab" gives 6 + 5 = 11.
  EXPECT_EQ(text_width("-", 2), 10);
  EXPECT_EQ(text_width("ab", 1), 11);
  EXPECT_EQ(text_width("", 3), 0);
}

// The second character starts TEXT_ADVANCE × scale to the right; text past the edge is cut.
TEST(DrawText, CharactersAdvanceAndClipAtTheEdge) {
  RgbImage image = make_image(14, 10, GREY);
  draw_text(image, 0, 0, "--", 1, RED);
  EXPECT_TRUE(is(image, 4, 3, RED));
  EXPECT_TRUE(is(image, 5, 3, GREY));
  EXPECT_TRUE(is(image, 6, 3, RED));
  // The first dash would cover columns 10 to 14 but the picture ends at 13, and the second would
  // start at 16, wholly outside.
  draw_text(image, 10, 0, "--", 1, RED);
  EXPECT_TRUE(is(image, 13, 3, RED));
}

TEST(DrawRecordPicture, EachPicturePixelAScaledBlock) {
  const std::vector<uint8_t> record = test_record(2, 3, 11);
  RgbImage image = make_image(110, 110, GREY);
  draw_record_picture(image, 5, 7, record.data(), 3);
  EXPECT_TRUE(shows_record(image, 5, 7, record, 0, 3));
  // 32 pixels at scale 3 make 96, so the picture covers columns 5 to 100. Columns 4 and 101 must
  // stay grey.
  EXPECT_TRUE(is(image, 4, 7, GREY));
  EXPECT_TRUE(is(image, 5 + 96, 7, GREY));
}

TEST(WritePng, DecodesToTheSamePixels) {
  TempFolder folder;
  // Unequal sides and a single changed green value in the last pixel make swapped dimensions,
  // swapped channels or a lost last row show up.
  RgbImage image = make_image(7, 5, GREY);
  fill_box(image, 1, 1, 3, 2, RED);
  pixel_at(image, 6, 4)[1] = 255;
  write_png(folder / "p.png", image);
  const RgbImage back = read_png(folder / "p.png");
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 5);
  EXPECT_EQ(back.rgb, image.rgb);
  EXPECT_EQ(png_of(image), read_bytes(folder / "p.png"));
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"p.png"}));
}

TEST(CoarseNames, TheTwentyPublishedNames) {
  EXPECT_STREQ(coarse_name(0), "aquatic_mammals");
  EXPECT_STREQ(coarse_name(9), "large_man-made_outdoor_things");
  EXPECT_STREQ(coarse_name(19), "vehicles_2");
  for (int32_t a = 0; a < 20; ++a)
    for (int32_t b = a + 1; b < 20; ++b) EXPECT_STRNE(coarse_name(a), coarse_name(b));
}

TEST(CoarseNames, MatchThePublishedList) {
  SKIP_WITHOUT_REAL_DATA("coarse_label_names.txt");
  std::ifstream in(real_data_folder() / "coarse_label_names.txt");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    // getline leaves the carriage return of a Windows line ending in place, which would make every
    // comparison fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.push_back(line);
  }
  // An ASSERT, since names[c] below would read past the end of a shorter list.
  ASSERT_EQ(names.size(), 20u);
  for (int32_t c = 0; c < 20; ++c) EXPECT_EQ(coarse_name(c), names[c]) << c;
}
