/*
 * Checks how wrong answers are ranked, worded and drawn as rows of pictures. The ranking is fed
 * hand-made mistakes, while the sheet gets small test and training sets built in memory, so a
 * mistake's first field must index the test bytes and its true labels must match the record there.
 * Drawn cells are compared pixel by pixel at the places the layout functions give.
 */
#include "figures/mistake_sheet.h"

#include <gtest/gtest.h>

#include "classifier/evaluation_fixture.h"
#include "data_files.h"
#include "picture_fixture.h"

namespace {

::testing::AssertionResult is_grey(const Image& sheet, int32_t left, int32_t top) {
  for (int32_t y = 0; y < MISTAKE_CELL; ++y)
    for (int32_t x = 0; x < MISTAKE_CELL; ++x) {
      // One differing pixel fails the cell, so a picture drawn over part of it cannot pass for an
      // empty one.
      if (colour_at(sheet, left + x, top + y) != MISTAKE_NO_PICTURE)
        return ::testing::AssertionFailure() << "not grey at (" << x << ", " << y << ")";
    }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(SurestMistakes, HighestConfidenceFirstTiesInFileOrder) {
  Evaluation e;
  // Two ties, at 90 and at 50, are listed in file order among other confidences. The entry without
  // a coarse class has confidence 0 and so ranks last.
  e.mistakes = {{0, 1, 0, 2, 0, 50.0f},
                {3, 1, 0, 2, 0, 90.0f},
                {4, 1, 0, 2, 0, 50.0f},
                {8, 1, 0, -1, -1, 0.0f},
                {9, 1, 0, 2, 0, 90.0f}};
  std::vector<int64_t> records;
  for (const Mistake& m : surest_mistakes(e, 10)) records.push_back(m.record);
  // A limit of 10 exceeds the five mistakes, so all come back.
  EXPECT_EQ(records, (std::vector<int64_t>{3, 9, 0, 4, 8}));
  records.clear();
  // The limit falls between the two mistakes at 50, so the tie rule decides that record 0 stays
  // and record 4 goes.
  for (const Mistake& m : surest_mistakes(e, 3)) records.push_back(m.record);
  EXPECT_EQ(records, (std::vector<int64_t>{3, 9, 0}));
  EXPECT_TRUE(surest_mistakes(Evaluation{}, 12).empty());
}

TEST(ClassText, NamesBothStagesOrWhatWasNotChosen) {
  EXPECT_EQ(class_text(0, 0), "aquatic_mammals / beaver");
  EXPECT_EQ(class_text(19, 0), "vehicles_2 / lawn - mower");
  EXPECT_EQ(class_text(5, 1), "household_electrical_devices / computer keyboard");
  EXPECT_EQ(class_text(7, -1), "insects / no fine class");
  // Without a coarse class the fine part is dropped altogether, whereas a missing fine class alone
  // keeps the coarse name.
  EXPECT_EQ(class_text(-1, -1), "no coarse class");
}

TEST(FirstRecordOf, TheEarliestRecordOfTheClass) {
  const std::vector<uint8_t> records = test_records({{4, 1}, {3, 1}, {4, 1}, {4, 0}});
  EXPECT_EQ(first_record_of(records, 4, 1), 0);
  EXPECT_EQ(first_record_of(records, 3, 1), 1);
  EXPECT_EQ(first_record_of(records, 4, 0), 3);
  // Class (1, 4) is absent although (4, 1) is present, so swapped labels would find record 0
  // instead of -1.
  EXPECT_EQ(first_record_of(records, 1, 4), -1);
}

// Row k: the test picture, the first training picture of its true class, the first of the
// class named, grey where the training file has none or no class was named.
TEST(MistakeSheet, EachRowTheTestPictureThenItsTrueAndNamedClasses) {
  const std::vector<uint8_t> test = test_records({{1, 1}, {7, 0}, {3, 1}});
  // Class (3, 1) stands at records 1 and 5, and row 0 must show record 1, the earlier.
  std::vector<uint8_t> train;
  for (const std::vector<uint8_t>& r :
       {test_record(9, 4, 40), test_record(3, 1, 41), test_record(7, 3, 42), test_record(1, 1, 43),
        test_record(7, 0, 44), test_record(3, 1, 45)})
    train.insert(train.end(), r.begin(), r.end());
  // Rows 0 to 2 use test records 2, 1 and 0, so a sheet that took pictures by row number would
  // fail on the first and last.
  const std::vector<Mistake> shown = {
      {2, 3, 1, 0, 4, 80.0f},   // named a class the training file lacks
      {1, 7, 0, 7, 3, 75.0f},   // fine class wrong
      {0, 1, 1, -1, -1, 0.0f},  // no coarse class
  };
  const Image sheet = mistake_sheet(shown, test, train);

  EXPECT_TRUE(shows_record(sheet, mistake_picture_x(0), mistake_row_y(0), test, 2, MISTAKE_SCALE));
  EXPECT_TRUE(shows_record(sheet, mistake_picture_x(1), mistake_row_y(0), train, 1, MISTAKE_SCALE));
  EXPECT_TRUE(is_grey(sheet, mistake_picture_x(2), mistake_row_y(0)));
  EXPECT_TRUE(shows_record(sheet, mistake_picture_x(0), mistake_row_y(1), test, 1, MISTAKE_SCALE));
  EXPECT_TRUE(shows_record(sheet, mistake_picture_x(1), mistake_row_y(1), train, 4, MISTAKE_SCALE));
  EXPECT_TRUE(shows_record(sheet, mistake_picture_x(2), mistake_row_y(1), train, 2, MISTAKE_SCALE));
  EXPECT_TRUE(shows_record(sheet, mistake_picture_x(0), mistake_row_y(2), test, 0, MISTAKE_SCALE));
  EXPECT_TRUE(shows_record(sheet, mistake_picture_x(1), mistake_row_y(2), train, 3, MISTAKE_SCALE));
  EXPECT_TRUE(is_grey(sheet, mistake_picture_x(2), mistake_row_y(2)));
  // Tall enough for three whole rows, yet too short for a fourth.
  EXPECT_GE(sheet.height, mistake_row_y(2) + MISTAKE_CELL);
  EXPECT_LT(sheet.height, mistake_row_y(3) + MISTAKE_CELL);

  // Text beside the pictures: some ink right of them on every row.
  for (int32_t row = 0; row < 3; ++row) {
    int64_t ink = 0;
    // Counting starts where a fourth picture would stand, and only pure black counts, not the
    // blended edges of letters.
    for (int32_t y = mistake_row_y(row); y < mistake_row_y(row) + MISTAKE_CELL; ++y)
      for (int32_t x = mistake_picture_x(3); x < sheet.width; ++x)
        ink += colour_at(sheet, x, y) == BLACK;
    EXPECT_GT(ink, 0) << row;
  }
}

TEST(MistakeSheet, WithoutMistakesOnlyTheHeading) {
  const Image sheet = mistake_sheet({}, test_records({{0, 0}}), test_records({{0, 0}}));
  EXPECT_GT(sheet.width, 0);
  // An empty list still gives an image, which ends before one full row of pictures would fit.
  EXPECT_LT(sheet.height, mistake_row_y(0) + MISTAKE_CELL);
}
