/*
 * Checks that a record's picture is drawn enlarged at a given place without spilling over, and
 * that the twenty coarse names are distinct and in label order.
 */
#include "figures/record_picture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "dataset/labels.h"
#include "data_files.h"
#include "draw/image_drawing.h"
#include "picture_fixture.h"
#include "real_data.h"

namespace {

constexpr Rgb GREY = {90, 90, 90};

}  // namespace

TEST(DrawRecordPicture, EachPicturePixelAScaledBlock) {
  const std::vector<uint8_t> record = test_record(2, 3, 11);
  Image image = make_image(110, 110, GREY);
  // At scale 3 the 32-pixel picture covers 96 pixels, columns 5 to 100 and rows 7 to 102, so the
  // 110-pixel image keeps a grey margin on each side for the probes below.
  draw_record_picture(draw_into(image).get(), 5, 7, record.data(), 3);
  EXPECT_TRUE(shows_record(image, 5, 7, record, 0, 3));
  EXPECT_EQ(colour_at(image, 4, 7), GREY);
  EXPECT_EQ(colour_at(image, 5 + 96, 7), GREY);
  EXPECT_EQ(colour_at(image, 5, 7 + 96), GREY);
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
    // std::getline removes only the newline, so a file with Windows line ends would leave a
    // carriage return that breaks the comparison.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.push_back(line);
  }
  // Stops the test here on a wrong count, as the loop below indexes names up to 19.
  ASSERT_EQ(names.size(), 20u);
  for (int32_t c = 0; c < 20; ++c) EXPECT_EQ(coarse_name(c), names[c]) << c;
}
