// cnn-data evaluate end to end: the whole schedule of 21 networks of about 100,000 steps
// each, so labelled long.
#include <gtest/gtest.h>

#include <cstdio>

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "figures/error_chart.h"
#include "picture_fixture.h"
#include "stdout_file.h"
#include "tool_fixture.h"
#include "tools/cli.h"
#include "tools/convert.h"
#include "tools/evaluate.h"
#include "tools/synth.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

std::string text_of(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = read_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> lines_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The path in double quotes, for the shell.
std::string shell_quoted(const std::filesystem::path& path) {
  std::string text(1, '"');
  text.append(path.string()).push_back('"');
  return text;
}

// The "right" and "of" cells of the report's row that starts with `question`.
std::pair<int64_t, int64_t> right_of(const std::string& report, const std::string& question) {
  for (const std::string& line : lines_of(report))
    if (line.rfind("| " + question + " | ", 0) == 0) {
      std::istringstream cells(line.substr(question.size() + 4));
      int64_t right = 0, of = 0;
      char bar = 0;
      cells >> right >> bar >> of;
      return {right, of};
    }
  return {-1, -1};
}

// Lines of standard output: the 100 progress lines of each network in turn, counts
// 1000 to 100000, the mean printed with six decimals.
::testing::AssertionResult are_progress_lines(const std::vector<std::string>& lines) {
  if (lines.size() < 2100) return ::testing::AssertionFailure() << lines.size() << " lines";
  for (std::size_t k = 0; k < 2100; ++k) {
    const std::string start = "case " + std::to_string(1000 * (k % 100 + 1)) + " err=";
    const std::string& line = lines[k];
    const std::size_t point = line.find('.');
    if (line.rfind(start, 0) != 0 || point == std::string::npos || line.size() - point != 7)
      return ::testing::AssertionFailure() << "line " << k << ": " << line;
  }
  return ::testing::AssertionSuccess();
}

// Standard error without the training display's lines, which depend on the timing.
std::string without_display(const std::string& text) {
  std::string kept;
  for (const std::string& line : lines_of(text))
    if (line.rfind("training", 0) != 0) kept += line + "\n";
  return kept;
}

// The figures of the printed progress lines, 100 lines a network in network order, read
// back here to check the chart against what the program printed.
TrainingCurves curves_of(const std::vector<std::string>& lines) {
  TrainingCurves curves;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    ErrorPoint point;
    if (std::sscanf(lines[k].c_str(), "case %d err=%lf", &point.step, &point.error) == 2)
      curves[k / 100].push_back(point);
  }
  return curves;
}

}  // namespace

// The synthetic set is learnt to nearly every picture, so evaluated on itself it scores
// near 100 %. Through the built program: standard output holds only the progress lines,
// the report and the pictures go to their files.
TEST(EvaluateLong, SyntheticTrainingSetNamedRightWhenTestedOnItself) {
  TempFolder folder;
  synth_file(folder / "synth.bin", SYNTH_DEFAULT_RECORDS, SYNTH_DEFAULT_SEED);
  const std::string command =
      shell_quoted(CNN_DATA_EXE) + " evaluate " + shell_quoted(folder / "synth.bin") + " " +
      shell_quoted(folder / "synth.bin") + " --jobs 0 --out " + shell_quoted(folder / "out") +
      " --report " + shell_quoted(folder / "out" / "report.md") + " > " +
      shell_quoted(folder / "stdout.txt") + " 2> " + shell_quoted(folder / "stderr.txt");
  const int raw = std::system(command.c_str());
#ifdef _WIN32
  const int status = raw;
#else
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
  ASSERT_EQ(status, 0) << text_of(folder / "stderr.txt");

  const std::vector<std::string> lines = lines_of(text_of(folder / "stdout.txt"));
  EXPECT_TRUE(are_progress_lines(lines));
  EXPECT_EQ(lines.size(), 2100u);
  EXPECT_EQ(without_display(text_of(folder / "stderr.txt")),
            "wrote " + (folder / "out" / CONFUSION_FILE).string() + ", " +
                (folder / "out" / MISTAKES_FILE).string() + ", " +
                (folder / "out" / KERNELS_FILE).string() + " and " +
                (folder / "out" / TRAINING_ERROR_FILE).string() + "\nwrote " +
                (folder / "out" / "report.md").string() + "\n");

  const std::string report = text_of(folder / "out" / "report.md");
  const auto [coarse, pictures] = right_of(report, "coarse class (20 classes)");
  const auto [fine, of] = right_of(report, "fine class, end to end (100 classes)");
  EXPECT_EQ(pictures, SYNTH_DEFAULT_RECORDS);
  EXPECT_EQ(of, SYNTH_DEFAULT_RECORDS);
  EXPECT_GT(coarse, pictures * 95 / 100) << report;
  EXPECT_GT(fine, pictures * 95 / 100) << report;
  EXPECT_NE(report.find("![coarse confusion matrix](confusion.png)"), std::string::npos);
  EXPECT_GT(read_png(folder / "out" / CONFUSION_FILE).width, 0);
  EXPECT_GT(read_png(folder / "out" / MISTAKES_FILE).width, 0);
  EXPECT_GT(read_png(folder / "out" / KERNELS_FILE).width, 0);
  // The training error shows the figures of the very lines printed: the coarse network's
  // curve through its points in the upper panel, the last fine network's (drawn on top of
  // the others) through its points in the lower one.
  const Image chart = read_png(folder / "out" / TRAINING_ERROR_FILE);
  const TrainingCurves curves = curves_of(lines);
  const ChartLayout layout = error_chart_layout(curves);
  ASSERT_EQ(chart.width, layout.width);
  ASSERT_EQ(chart.height, layout.height);
  for (std::size_t k = 10; k < 100; k += 20) {
    const ErrorPoint& coarse = curves[COARSE_NETWORK][k];
    EXPECT_EQ(colour_at(chart, static_cast<int32_t>(chart_x(layout.coarse, coarse.step)),
                        static_cast<int32_t>(chart_y(layout.coarse, coarse.error))),
              CHART_COARSE_COLOUR)
        << "coarse network, step " << coarse.step;
    // The last fine network's curve is dashed: its colour within a gap's length of the point
    // (and, where the curve is steep, a line's width above or below it).
    const ErrorPoint& fine = curves[19][k];
    bool near = false;
    for (int32_t dx = -static_cast<int32_t>(CHART_DASH[1]) - 2; dx <= CHART_DASH[1] + 2; ++dx)
      for (int32_t dy = -2; dy <= 2; ++dy)
        near |= colour_at(chart, static_cast<int32_t>(chart_x(layout.fine, fine.step)) + dx,
                          static_cast<int32_t>(chart_y(layout.fine, fine.error)) + dy) ==
                FINE_COLOURS[19];
    EXPECT_TRUE(near) << "fine network 19, step " << fine.step;
  }
  std::printf("synthetic set tested on itself: coarse %lld, end to end %lld of %lld\n",
              static_cast<long long>(coarse), static_cast<long long>(fine),
              static_cast<long long>(pictures));
}

// Trained on the 5,000 real pictures and tested on the 1,000 others, every accuracy is
// above its chance level. In the process: the progress lines come before the report on
// standard output.
TEST(EvaluateLong, RealRecordsScoreAboveChance) {
  SKIP_WITHOUT_REAL_DATA("cifar100-train-5000.bin");
  SKIP_WITHOUT_REAL_DATA("cifar100-test-1000.bin");
  TempFolder folder;
  convert_file(real_data_folder() / "cifar100-train-5000.bin", folder / "train.bin");
  convert_file(real_data_folder() / "cifar100-test-1000.bin", folder / "test.bin");
  std::ostringstream err;
  int status = -1;
  {
    StdoutToFile to_file(folder / "stdout.txt");
    // std::cout as the program passes it: synchronised with the C stream that carries the
    // progress lines, so the file keeps their order.
    status = run_cnn_data({"evaluate", (folder / "train.bin").string(),
                           (folder / "test.bin").string(), "--jobs", "0"},
                          std::cout, err);
    std::cout.flush();
  }
  ASSERT_EQ(status, 0) << err.str();
  const std::string printed = text_of(folder / "stdout.txt");
  EXPECT_TRUE(are_progress_lines(lines_of(printed)));
  const std::size_t report_start = printed.find("# Evaluation");
  ASSERT_NE(report_start, std::string::npos) << printed.substr(printed.size() - 200);
  const std::string report = printed.substr(report_start);
  EXPECT_EQ(lines_of(printed).size(), 2100 + lines_of(report).size());

  const auto [coarse, pictures] = right_of(report, "coarse class (20 classes)");
  const auto [fine_given, coarse_again] =
      right_of(report, "fine class, given the right coarse class (5 classes)");
  const auto [fine, of] = right_of(report, "fine class, end to end (100 classes)");
  ASSERT_EQ(pictures, 1000);
  EXPECT_EQ(coarse_again, coarse);
  EXPECT_EQ(of, 1000);
  EXPECT_GT(coarse * 20, pictures) << report;
  EXPECT_GT(fine_given * 5, coarse) << report;
  EXPECT_GT(fine * 100, pictures) << report;
  std::printf("real records: coarse %lld, fine within %lld, end to end %lld of %lld\n",
              static_cast<long long>(coarse), static_cast<long long>(fine_given),
              static_cast<long long>(fine), static_cast<long long>(pictures));
}
