// The converter on real CIFAR-100 records, checked against the published mapping; skipped
// when the records are not there.
#include <gtest/gtest.h>

#include "figures/sheet.h"
#include "tool_fixture.h"
#include "tools/convert.h"
#include "tools/info.h"

namespace {

// Converts the named file and compares it with its source record by record. The fatal checks leave
// this function at the first difference, so one fault does not print thousands of failures.
void expect_converted_by_published_mapping(const std::string& name, int64_t records) {
  TempFolder folder;
  const std::filesystem::path in = real_data_folder() / name;
  ASSERT_EQ(convert_file(in, folder / "train.bin"), records);
  const std::vector<uint8_t> published = read_bytes(in);
  const std::vector<uint8_t> converted = read_bytes(folder / "train.bin");
  // Equal sizes let the loop use one offset for both files.
  ASSERT_EQ(converted.size(), published.size());
  const std::vector<int32_t> fine_to_coarse = published_fine_to_coarse();
  ASSERT_EQ(fine_to_coarse.size(), 100u);
  for (int64_t r = 0; r < records; ++r) {
    // A record is its coarse label, its fine label, then the picture, so record r has its labels
    // at this offset and the next.
    const std::size_t at = static_cast<std::size_t>(r) * TEST_RECORD_BYTES;
    const int32_t fine = published[at + 1];
    // Checks the source against the published mapping first, since the expected position below is
    // worked out from that mapping.
    ASSERT_EQ(fine_to_coarse[fine], published[at]) << name << " record " << r;
    ASSERT_EQ(converted[at], published[at]) << name << " record " << r;
    // The fine label 0 to 99 becomes a position 0 to 4 in its coarse class: if the class holds 4,
    // 30, 55, 72 and 95, label 55 is stored as 2.
    ASSERT_EQ(converted[at + 1], rank_within_coarse(fine_to_coarse, fine))
        << name << " record " << r;
    // The picture bytes must pass through unchanged.
    ASSERT_TRUE(std::equal(published.begin() + at + 2, published.begin() + at + TEST_RECORD_BYTES,
                           converted.begin() + at + 2))
        << name << " record " << r;
  }
}

}  // namespace

TEST(RealRecords, FirstTenConvertByThePublishedMapping) {
  SKIP_WITHOUT_REAL_DATA("cifar100-train-first10.bin");
  SKIP_WITHOUT_REAL_DATA("fine_to_coarse.json");
  expect_converted_by_published_mapping("cifar100-train-first10.bin", 10);
}

TEST(RealRecords, FiveThousandConvertByThePublishedMapping) {
  SKIP_WITHOUT_REAL_DATA("cifar100-train-5000.bin");
  SKIP_WITHOUT_REAL_DATA("fine_to_coarse.json");
  expect_converted_by_published_mapping("cifar100-train-5000.bin", 5000);
}

// The 5,000 hold 50 pictures of every fine class: after conversion, 50 in every
// (coarse, fine) cell, and the file is ready for training; its sheet fills every cell.
TEST(RealRecords, ConvertedFiveThousandHoldFiftyOfEveryClass) {
  // The published mapping is not needed here, as only counts are checked.
  SKIP_WITHOUT_REAL_DATA("cifar100-train-5000.bin");
  TempFolder folder;
  convert_file(real_data_folder() / "cifar100-train-5000.bin", folder / "train.bin");
  const FileReport report = inspect_records(read_bytes(folder / "train.bin"));
  EXPECT_EQ(report.records, 5000);
  for (int32_t c = 0; c < 20; ++c)
    EXPECT_EQ(report.per_class[c], (std::array<int64_t, 5>{50, 50, 50, 50, 50})) << c;
  EXPECT_TRUE(ready_for_training(report));
  const Sheet sheet = write_sheet(folder / "train.bin", folder / "sheet.png");
  // With 50 pictures in each class, no cell of the sheet is left empty.
  EXPECT_EQ(sheet.shown, 20 * 5 * SHEET_PER_CLASS);
  EXPECT_EQ(sheet.skipped, 0);
}
