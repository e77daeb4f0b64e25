#include "classifier/training/progress.h"

#include <gtest/gtest.h>

#include <vector>

// Six decimals of the error widened to double: a float near 0.1 prints as 0.100000, not as
// the double 0.1 would with more digits kept.
TEST(ProgressLineOf, TheNativeLineOfTheFigures) {
  struct Case {
    int32_t step;
    float error;
    const char* line;
  };
  const Case cases[] = {
      {1000, 50.0f, "case 1000 err=50.000000\n"},
      {102000, 0.1f, "case 102000 err=0.100000\n"},
      {100000, 1e-7f, "case 100000 err=0.000000\n"},
      {5000, 100.0f, "case 5000 err=100.000000\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(progress_line_of({7, c.step, c.error, false}), c.line) << c.line;
}

// Every report reaches the watch, in order; every one but the done one gives its line, the
// line before the watch hears of it; without a watch the lines still come.
TEST(WithProgressLines, ALineForEveryReportButTheLastAndEveryReportWatched) {
  struct Case {
    const char* what;
    std::vector<ProgressReport> reports;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a network's lines then its end",
       {{3, 1000, 50.0f, false}, {3, 2000, 25.0f, false}, {3, 2000, 25.0f, true}},
       {"case 1000 err=50.000000\n", "case 2000 err=25.000000\n"}},
      {"a network without samples", {{7, 0, 0.0f, true}}, {}},
      {"the first line alone", {{20, 1000, 12.5f, false}}, {"case 1000 err=12.500000\n"}},
  };
  for (const Case& c : cases)
    for (const bool watched : {true, false}) {
      std::vector<std::string> lines;
      std::vector<ProgressReport> heard;
      std::vector<std::size_t> lines_when_heard;
      const ProgressWatch watch = [&](const ProgressReport& report) {
        heard.push_back(report);
        lines_when_heard.push_back(lines.size());
      };
      const ProgressWatch both = with_progress_lines(
          watched ? watch : ProgressWatch{}, [&](std::string_view line) { lines.emplace_back(line); });
      for (const ProgressReport& report : c.reports) both(report);
      EXPECT_EQ(lines, c.lines) << c.what;
      if (!watched) continue;
      ASSERT_EQ(heard.size(), c.reports.size()) << c.what;
      for (std::size_t k = 0; k < heard.size(); ++k) {
        EXPECT_EQ(heard[k].network, c.reports[k].network) << c.what;
        EXPECT_EQ(heard[k].step, c.reports[k].step) << c.what;
        EXPECT_EQ(heard[k].done, c.reports[k].done) << c.what;
        EXPECT_EQ(lines_when_heard[k], std::min(k + 1, c.lines.size())) << c.what;
      }
    }
}
