/*
 * Checks how the bytes of a training file are counted, judged and described, using records built
 * in memory. inspect_records turns the bytes into a FileReport, which ready_for_training reduces
 * to yes or no and format_report writes out as text ending in the verdict. The tests check the
 * counts first, then the verdict and the text made from them. The last test holds the report's
 * hint about unconverted files against training_file_warning, which gets its counts from
 * count_labels, so that both apply one rule.
 */
#include "tools/info.h"

#include <gtest/gtest.h>

#include "tool_fixture.h"

namespace {

// One record of every coarse class, fine position c mod 5.
std::vector<Labels> one_per_coarse_class() {
  std::vector<Labels> labels;
  for (uint8_t c = 0; c < 20; ++c) labels.push_back({c, static_cast<uint8_t>(c % 5)});
  return labels;
}

}  // namespace

TEST(Info, CountsRecordsTrailingBytesClassesAndBadLabels) {
  // Records 2 and 5 have a coarse label over 19, records 4 and 7 a fine position over 4. Only
  // records 0, 1, 3 and 6 are left for the table, hence the sum of 4 below; the indexes of first
  // bad records count from 0.
  const std::vector<uint8_t> bytes =
      test_records({{3, 0}, {3, 2}, {20, 1}, {3, 0}, {7, 9}, {255, 4}, {7, 4}, {0, 5}}, 100);
  const FileReport report = inspect_records(bytes);
  EXPECT_EQ(report.length, 8 * 3074 + 100);
  EXPECT_EQ(report.records, 8);
  EXPECT_EQ(report.trailing_bytes, 100);
  EXPECT_EQ(report.per_class[3], (std::array<int64_t, 5>{2, 0, 1, 0, 0}));
  EXPECT_EQ(report.per_class[7], (std::array<int64_t, 5>{0, 0, 0, 0, 1}));
  int64_t counted = 0;
  for (const auto& row : report.per_class)
    for (int64_t count : row) counted += count;
  EXPECT_EQ(counted, 4);
  EXPECT_EQ(report.coarse_out_of_range, 2);
  EXPECT_EQ(report.first_bad_coarse, 2);
  EXPECT_EQ(report.fine_out_of_range, 2);
  EXPECT_EQ(report.first_bad_fine, 4);
  EXPECT_EQ(report.largest_second_byte, 9);
}

TEST(Info, ShortFilesHoldNoRecord) {
  for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{3073}}) {
    const FileReport report = inspect_records(std::vector<uint8_t>(length, 2));
    EXPECT_EQ(report.records, 0) << length;
    EXPECT_EQ(report.trailing_bytes, static_cast<int64_t>(length));
    // -1 means that no second byte was seen; 0 would not do, as it is a legal fine position.
    EXPECT_EQ(report.largest_second_byte, -1);
    EXPECT_FALSE(ready_for_training(report));
    EXPECT_NE(format_report(report, "f").find("not ready for training: no whole record"),
              std::string::npos);
  }
}

TEST(Info, ReadyOnlyWithEveryCoarseClassAndNothingOutOfRange) {
  struct Case {
    const char* name;
    std::vector<Labels> extra;
    std::size_t trailing;
    bool drop_class_7;
    const char* verdict;
  };
  const Case cases[] = {
      {"complete", {}, 0, false, "ready for training\n"},
      {"trailing bytes", {}, 1, false, "not ready for training: trailing bytes\n"},
      {"coarse 20", {{20, 0}}, 0, false, "not ready for training: labels out of range\n"},
      {"fine 5", {{2, 5}}, 0, false, "not ready for training: labels out of range\n"},
      {"class 7 missing", {}, 0, true, "not ready for training: no picture of coarse class 7\n"},
  };
  for (const Case& c : cases) {
    std::vector<Labels> labels = one_per_coarse_class();
    // The labels are in class order, so index 7 is the record of class 7. The extra records go in
    // afterwards, as inserting them first could shift it.
    if (c.drop_class_7) labels.erase(labels.begin() + 7);
    labels.insert(labels.end(), c.extra.begin(), c.extra.end());
    const FileReport report = inspect_records(test_records(labels, c.trailing));
    const std::string text = format_report(report, "f");
    EXPECT_EQ(ready_for_training(report), std::string(c.verdict) == "ready for training\n")
        << c.name;
    // The text ends in a newline, so the search starts one character before it and finds the end
    // of the previous line; what follows is the last line, the verdict.
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), c.verdict) << c.name;
  }
}

TEST(Info, TextShowsCountsTableAndFirstBadRecords) {
  std::vector<Labels> labels = one_per_coarse_class();
  // These three become records 20 to 22. The first raises class 3 to a total of 2, and the others
  // are the first bad coarse and fine labels. The size is 23 * 3074 + 10 = 70712 bytes.
  labels.push_back({3, 2});
  labels.push_back({21, 0});
  labels.push_back({4, 7});
  const std::string text =
      format_report(inspect_records(test_records(labels, 10)), "data/train.bin");
  for (const char* line : {
           "data/train.bin: 70712 bytes\n",
           "records: 23 of 3074 bytes\n",
           "trailing bytes: 10\n",
           "coarse   total  fine 0  fine 1  fine 2  fine 3  fine 4  name\n",
           "     3       2       0       0       1       1       0  food_containers\n",
           "    19       1       0       0       0       0       1  vehicles_2\n",
           "records with a coarse label over 19: 1 (first: record 21)\n",
           "records with a fine position over 4: 1 (first: record 22)\n",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
  EXPECT_EQ(text.find("published layout"), std::string::npos);
}

TEST(Info, FileOfThePublishedLayoutGetsTheConvertHint) {
  std::vector<Labels> labels;
  // Each published fine label occurs once, so 95 of the 100 second bytes lie above 4.
  for (uint8_t fine = 0; fine < 100; ++fine)
    labels.push_back({static_cast<uint8_t>(coarse_of_fine(fine)), fine});
  const std::string text = format_report(inspect_records(test_records(labels)), "raw.bin");
  EXPECT_NE(text.find("second bytes run up to 99: this looks like the published layout; run "
                      "'cnn-data convert' on it first\n"),
            std::string::npos)
      << text;
}

// info and the program (and the page, through the same warning) call the same files
// unconverted: the files on which two rules once disagreed among them.
TEST(Info, LooksUnconvertedExactlyWhenTheProgramWarnsSo) {
  const auto records = [](int32_t published, int32_t other_second_byte, int32_t others) {
    std::vector<Labels> labels;
    // The second byte cycles through 5 to 99, values that are fine labels but no fine positions.
    // More than half the records must have one: 6 of 11 count as unconverted, 5 of 10 do not.
    for (int32_t k = 0; k < published; ++k) labels.push_back({3, static_cast<uint8_t>(5 + k % 95)});
    for (int32_t k = 0; k < others; ++k) labels.push_back({3, static_cast<uint8_t>(other_second_byte)});
    return test_records(labels);
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool unconverted;
  } cases[] = {
      {"every second byte 5 to 99", records(10, 0, 0), true},
      {"most 5 to 99, one above 99", records(6, 150, 1), true},
      {"most 5 to 99, the rest 0 to 4", records(6, 2, 5), true},
      {"half 5 to 99", records(5, 2, 5), false},
      {"most above 99", records(2, 200, 5), false},
      {"converted", records(0, 4, 10), false},
  };
  for (const auto& c : cases) {
    const std::string text = format_report(inspect_records(c.bytes), "f.bin");
    const std::string warning = training_file_warning("f.bin", c.bytes, [&] {
      LabelCounts counts;
      count_labels(c.bytes, counts);
      return counts;
    }());
    EXPECT_EQ(text.find("looks like the published layout") != std::string::npos, c.unconverted)
        << c.what << "\n" << text;
    EXPECT_EQ(warning.find("looks unconverted") != std::string::npos, c.unconverted)
        << c.what << ": " << warning;
  }
}
