/*
 * Checks the Markdown report on an evaluation, mostly against a small hand-made one whose figures
 * are known. The report is made as one string, which the helpers split into lines and table cells
 * so that a test can look for an exact row or count lines from a heading. The last test turns to a
 * computed evaluation and checks that the table agrees with itself and with the evaluation's own
 * counts, since its figures can't be written down in advance.
 */
#include "tools/eval_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "dataset/labels.h"
#include "classifier/evaluation_fixture.h"
#include "figures/mistake_sheet.h"
#include "tool_fixture.h"

namespace {

// The picture links stay unset, which is what keeps the pictures section out of the report. The
// 61.6 seconds appear there rounded, as "62 s".
ReportContext plain_context() {
  ReportContext c;
  c.train_name = "data/train.bin";
  c.test_name = "data/test.bin";
  c.train_records = 500;
  c.jobs = 3;
  c.training_seconds = 61.6;
  return c;
}

// Blank lines are kept as empty strings, so an index counted from a heading stays true, while a
// line break at the very end adds no extra line.
std::vector<std::string> lines_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The whole line has to match, so a table row with an extra or a missing cell isn't accepted, as
// it could be in a search for a substring.
bool has_line(const std::string& text, const std::string& line) {
  for (const std::string& l : lines_of(text))
    if (l == line) return true;
  return false;
}

// The cells of a Markdown table row "| a | b |".
std::vector<std::string> cells_of(const std::string& row) {
  std::vector<std::string> cells;
  // Starts behind the opening bar. The row has to end with a bar, because each cell is cut at the
  // next one.
  std::size_t at = 1;
  while (at < row.size()) {
    const std::size_t end = row.find('|', at);
    std::string cell = row.substr(at, end - at);
    // A blank cell comes out empty: nothing but spaces is found, so the first erase removes the
    // whole cell and the second has nothing left to do. The totals row "| | all | 10 |" thus gives
    // "", "all" and "10", and the column numbers stay the same as in the other rows.
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    cells.push_back(cell);
    at = end + 1;
  }
  return cells;
}

}  // namespace

TEST(Percent, OneDecimalAndADashForNothing) {
  EXPECT_EQ(percent_of(1, 3), "33.3 %");
  EXPECT_EQ(percent_of(2, 3), "66.7 %");
  EXPECT_EQ(percent_of(0, 7), "0.0 %");
  EXPECT_EQ(percent_of(7, 7), "100.0 %");
  // Nothing out of nothing is a dash, which keeps an empty class apart from one with pictures but
  // no right answer, such as 0 of 7.
  EXPECT_EQ(percent_of(0, 0), "-");
  EXPECT_EQ(chance_of(20), "5.0 %");
  EXPECT_EQ(chance_of(5), "20.0 %");
  EXPECT_EQ(chance_of(100), "1.0 %");
}

// Every figure of the hand-made evaluation, worked out in evaluation_fixture.h.
TEST(EvaluationReport, AccuraciesBesideTheirChanceLevels) {
  const std::string report = evaluation_report(hand_made_evaluation(), plain_context());
  EXPECT_EQ(report.rfind("# Evaluation of the two-stage classifier\n", 0), 0u);
  EXPECT_NE(report.find("`data/train.bin` (500 records; 3 networks at once, 62 s)"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("Each of the 10 pictures of `data/test.bin`"), std::string::npos);
  // The second stage is measured twice: 4 right of the 5 pictures whose coarse class was right,
  // 80.0 %, and 4 of all 10 pictures, 40.0 %. Only these 4 count as right answers in the
  // confidence line, which leaves 6 wrong ones.
  for (const char* line : {
           "| coarse class (20 classes) | 5 | 10 | 50.0 % | 5.0 % |",
           "| fine class, given the right coarse class (5 classes) | 4 | 5 | 80.0 % | 20.0 % |",
           "| fine class, end to end (100 classes) | 4 | 10 | 40.0 % | 1.0 % |",
           "- right answers: 75.0 % over 4 pictures",
       })
    EXPECT_TRUE(has_line(report, line)) << line << "\n" << report;
  EXPECT_NE(report.find("- wrong answers: 40.0 % over 6 pictures"), std::string::npos);
  EXPECT_NE(report.find("Pictures where no coarse class was chosen: 1; where the fine network "
                        "chose no class: 1."),
            std::string::npos);
}

// One record and one picture are counted in the singular.
TEST(EvaluationReport, OneRecordAndOnePictureInTheSingular) {
  Evaluation evaluation = hand_made_evaluation();
  // Only the count is changed, so the other figures no longer fit together; the test looks at the
  // wording alone.
  evaluation.pictures = 1;
  ReportContext context = plain_context();
  context.train_records = 1;
  const std::string report = evaluation_report(evaluation, context);
  EXPECT_NE(report.find("`data/train.bin` (1 record; "), std::string::npos) << report;
  EXPECT_NE(report.find("The 1 picture of `data/test.bin`"), std::string::npos) << report;
}

TEST(EvaluationReport, TableRowPerCoarseClassWithNamesAndTotals) {
  const std::string report = evaluation_report(hand_made_evaluation(), plain_context());
  // The second percentage is taken of the coarse answers that were right: row 0 has 3 of 4 right,
  // 75.0 %, and 2 of those 3 fine, 66.7 %. Row 19 has a picture but no right coarse answer, so its
  // first share is 0.0 % and its second a dash; row 5 has no picture and shows a dash in both
  // places.
  for (const char* line : {
           "| 0 | aquatic_mammals | 4 | 3 | 75.0 % | 2 | 66.7 % | 0 |",
           "| 3 | food_containers | 5 | 2 | 40.0 % | 2 | 100.0 % | 1 |",
           "| 5 | household_electrical_devices | 0 | 0 | - | 0 | - | 0 |",
           "| 19 | vehicles_2 | 1 | 0 | 0.0 % | 0 | - | 0 |",
           "| | all | 10 | 5 | 50.0 % | 4 | 80.0 % | 1 |",
       })
    EXPECT_TRUE(has_line(report, line)) << line;
}

// Off the diagonal, most pictures first, ties in row order.
TEST(EvaluationReport, MostFrequentConfusionsFirst) {
  const std::vector<std::string> lines =
      lines_of(evaluation_report(hand_made_evaluation(), plain_context()));
  const auto head = std::find(lines.begin(), lines.end(), "## Most frequent confusions");
  ASSERT_NE(head, lines.end());
  // Makes sure head[7] exists before it is read. The first table row is the fourth line after the
  // heading.
  ASSERT_GT(lines.end() - head, 7);
  // The count decides the order and not the share: 2 of 5 pictures, 40.0 %, comes before 1 of 1,
  // 100.0 %. The two single confusions are ordered by class number, 0 before 19, and the empty
  // line shows that the table ends there.
  EXPECT_EQ(head[4], "| 3 food_containers | 0 aquatic_mammals | 2 | 40.0 % |");
  EXPECT_EQ(head[5], "| 0 aquatic_mammals | 3 food_containers | 1 | 25.0 % |");
  EXPECT_EQ(head[6], "| 19 vehicles_2 | 0 aquatic_mammals | 1 | 100.0 % |");
  EXPECT_EQ(head[7], "");
}

// The pictures and the rows of the mistakes picture only when they were drawn.
TEST(EvaluationReport, LinksThePicturesAndNamesEveryRowOfTheSheet) {
  const Evaluation e = hand_made_evaluation();
  ReportContext c = plain_context();
  EXPECT_EQ(evaluation_report(e, c).find("## Pictures"), std::string::npos);

  c.confusion_link = "out/confusion.png";
  c.mistakes_link = "out/mistakes.png";
  // The same choice of mistakes that a sheet would show is handed over, so row numbers in the
  // report can match the rows of the picture.
  c.shown_mistakes = surest_mistakes(e, MISTAKE_ROWS);
  const std::string report = evaluation_report(e, c);
  // The second column is the picture's number in the test file. Rows go by falling confidence, and
  // the two pictures without a complete answer have none, so they come last; at equal confidence
  // the lower number is first, as 2 before 9 at 60.0 %.
  for (const char* line : {
           "![coarse confusion matrix](out/confusion.png)",
           "![wrongly named pictures](out/mistakes.png)",
           "| 1 | 5 | food_containers / bottles | aquatic_mammals / whale | 70.0 % |",
           "| 2 | 2 | aquatic_mammals / otter | food_containers / bowls | 60.0 % |",
           "| 3 | 9 | vehicles_2 / lawn - mower | aquatic_mammals / otter | 60.0 % |",
           "| 4 | 1 | aquatic_mammals / dolphin | aquatic_mammals / beaver | 50.0 % |",
           "| 5 | 6 | food_containers / plates | aquatic_mammals / no fine class | - |",
           "| 6 | 7 | food_containers / cans | no coarse class | - |",
       })
    EXPECT_TRUE(has_line(report, line)) << line << "\n" << report;
  EXPECT_NE(report.find("The 6 wrong answers given with the highest confidence"),
            std::string::npos);
}

// On a real evaluation (an untrained bank on 60 records, more of classes 0 to 2), the rows
// add up to the last row, and each row's pictures are its coarse answers plus those
// without one.
TEST(EvaluationReport, PerClassTableAddsUp) {
  std::vector<Labels> labels;
  // The first 40 records give each class 2, and the last 20 go round classes 0, 1 and 2. That
  // makes 8, 9 and 9 pictures for those three and 2 for each of the other 17, 60 in all, so the
  // rows differ and a mixed-up row would be noticed.
  for (uint8_t k = 0; k < 60; ++k)
    labels.push_back({static_cast<uint8_t>(k < 40 ? k % 20 : k % 3), static_cast<uint8_t>(k % 5)});
  const std::vector<uint8_t> records = test_records(labels);
  auto bank = untrained_bank();
  ConfidenceTable table{};
  const Evaluation e = evaluate(*bank, records, table);
  const std::vector<std::string> lines = lines_of(evaluation_report(e, plain_context()));
  const auto head = std::find(lines.begin(), lines.end(), "## Per coarse class");
  ASSERT_NE(head, lines.end());
  // Twenty class rows start at head[4], which puts the totals at head[24]; the list must reach
  // that far.
  ASSERT_GT(lines.end() - head, 24);

  std::array<int64_t, 4> sums{};  // pictures, coarse right, fine right, no coarse class
  for (int32_t c = 0; c < 20; ++c) {
    const std::vector<std::string> cells = cells_of(head[4 + c]);
    ASSERT_EQ(cells.size(), 8u) << head[4 + c];
    EXPECT_EQ(cells[0], std::to_string(c));
    EXPECT_EQ(cells[1], coarse_name(c));
    const int64_t pictures = std::stoll(cells[2]), coarse = std::stoll(cells[3]),
                  fine = std::stoll(cells[5]), none = std::stoll(cells[7]);
    EXPECT_EQ(pictures, e.per_class[c]);
    // A row of the confusion matrix counts only pictures that were given a coarse class, so the
    // ones without an answer have to be added to reach the class's pictures.
    int64_t answered = 0;
    for (int64_t n : e.confusion[c]) answered += n;
    EXPECT_EQ(answered + none, pictures) << c;
    // A fine answer counts only when the coarse class was right too, so the numbers can't grow
    // from left to right.
    EXPECT_LE(fine, coarse);
    EXPECT_LE(coarse, pictures);
    EXPECT_EQ(cells[4], percent_of(coarse, pictures));
    EXPECT_EQ(cells[6], percent_of(fine, coarse));
    sums[0] += pictures;
    sums[1] += coarse;
    sums[2] += fine;
    sums[3] += none;
  }
  const std::vector<std::string> all = cells_of(head[24]);
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(all[1], "all");
  EXPECT_EQ(std::stoll(all[2]), sums[0]);
  EXPECT_EQ(sums[0], 60);
  EXPECT_EQ(std::stoll(all[3]), sums[1]);
  EXPECT_EQ(std::stoll(all[5]), sums[2]);
  EXPECT_EQ(std::stoll(all[7]), sums[3]);
  // Ties the sums to totals worked out from the evaluation itself, because rows that merely agree
  // with the last row could still both be wrong.
  EXPECT_EQ(sums[1], coarse_right_total(e));
  EXPECT_EQ(sums[2], fine_right_total(e));
}
