#include "classifier/evaluation.h"

#include <gtest/gtest.h>

#include <numeric>

#include "bank_fixture.h"
#include "data_files.h"
#include "dataset/random_picture.h"

namespace {

std::vector<uint8_t> black_record(uint8_t coarse, uint8_t fine) {
  std::vector<uint8_t> record(RECORD_BYTES, 0);
  record[0] = coarse;
  record[1] = fine;
  return record;
}

void append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& record) {
  bytes.insert(bytes.end(), record.begin(), record.end());
}

}  // namespace

// Zero weights: every output is 0.5, so every picture is named (0, 0) at 50 %.
TEST(Evaluate, TiesNameTheFirstClassOfEachStage) {
  auto bank = uniform_bank(0.0f);
  const std::vector<uint8_t> records =
      test_records({{0, 0}, {0, 3}, {7, 0}, {7, 2}, {19, 4}, {0, 0}});
  ConfidenceTable table{};
  const Evaluation e = evaluate(*bank, records, table);

  EXPECT_EQ(e.pictures, 6);
  EXPECT_EQ(e.per_class[0], 3);
  EXPECT_EQ(e.per_class[7], 2);
  EXPECT_EQ(e.per_class[19], 1);
  EXPECT_EQ(e.confusion[0][0], 3);
  EXPECT_EQ(e.confusion[7][0], 2);
  EXPECT_EQ(e.confusion[19][0], 1);
  EXPECT_EQ(e.coarse_right[0], 3);
  EXPECT_EQ(e.fine_right[0], 2);  // (0, 3) is named (0, 0)
  EXPECT_EQ(coarse_right_total(e), 3);
  EXPECT_EQ(fine_right_total(e), 2);
  EXPECT_DOUBLE_EQ(e.confidence_right, 2 * 50.0);
  EXPECT_DOUBLE_EQ(e.confidence_wrong, 4 * 50.0);
  ASSERT_EQ(e.mistakes.size(), 4u);
  EXPECT_EQ(e.mistakes[0].record, 1);
  EXPECT_EQ(e.mistakes[0].fine, 3);
  EXPECT_EQ(e.mistakes[0].predicted_coarse, 0);
  EXPECT_EQ(e.mistakes[0].predicted_fine, 0);
  EXPECT_EQ(e.mistakes[3].record, 4);
  EXPECT_EQ(e.mistakes[3].coarse, 19);
}

// Strongly negative weights: a picture with any light in it gives outputs of exactly 0,
// so no coarse class is chosen and the fine stage never runs; a black picture still gives
// 0.5 everywhere.
TEST(Evaluate, NoCoarseAnswerCountsApartFromTheConfusionMatrix) {
  auto bank = uniform_bank(-1000.0f);
  std::vector<uint8_t> records = test_records({{4, 1}, {9, 2}});
  append(records, black_record(0, 0));
  append(records, black_record(5, 1));
  ConfidenceTable table{};
  const Evaluation e = evaluate(*bank, records, table);

  EXPECT_EQ(e.no_coarse_answer[4], 1);
  EXPECT_EQ(e.no_coarse_answer[9], 1);
  EXPECT_EQ(e.confusion[0][0], 1);
  EXPECT_EQ(e.confusion[5][0], 1);
  int64_t in_matrix = 0;
  for (const auto& row : e.confusion) in_matrix = std::accumulate(row.begin(), row.end(), in_matrix);
  EXPECT_EQ(in_matrix, 2);
  EXPECT_EQ(fine_right_total(e), 1);
  ASSERT_EQ(e.mistakes.size(), 3u);
  EXPECT_EQ(e.mistakes[0].predicted_coarse, -1);
  EXPECT_EQ(e.mistakes[0].predicted_fine, -1);
  EXPECT_EQ(e.mistakes[0].confidence, 0.0f);
  EXPECT_DOUBLE_EQ(e.confidence_right, 50.0);
  EXPECT_DOUBLE_EQ(e.confidence_wrong, 50.0);  // the black (5, 1), named (0, 0)
}

// The picture reaches the networks as Tab would put it on the canvas: the same answer and
// the same table as classifying that canvas directly.
TEST(Evaluate, ClassifiesThePictureAsTheCanvasShowsIt) {
  auto bank = untrained_bank();
  const std::vector<uint8_t> record = test_record(3, 2, 17);
  ConfidenceTable table{};
  const Evaluation e = evaluate(*bank, record, table);

  Canvas canvas;
  clear_canvas(canvas);
  copy_record_picture(record.data(), canvas);
  ConfidenceTable direct{};
  const ClassResult answer = classify_two_stage(*bank, canvas, direct);
  for (int32_t k = 0; k < COARSE_OUTPUTS; ++k) EXPECT_SAME_BITS(table[k], direct[k]);
  if (answer.coarse >= 0)
    EXPECT_EQ(e.confusion[3][answer.coarse], 1);
  else
    EXPECT_EQ(e.no_coarse_answer[3], 1);
}
