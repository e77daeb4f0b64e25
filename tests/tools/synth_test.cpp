/*
 * Writes synthetic record files and checks their bytes: repeatable for a seed, balanced over the
 * 100 classes in each block of 100, and varied enough to learn from. The tests get their bytes
 * through synth_bytes and number the classes with class_of. The last test covers record counts out
 * of range, which must throw and leave the folder empty.
 */
#include "tools/synth.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>

#include "tool_fixture.h"

namespace {

// The seed is part of the file name, so files of different seeds can share a folder; a second call
// with the same seed writes to the same path.
std::vector<uint8_t> synth_bytes(const TempFolder& folder, int64_t records, uint64_t seed) {
  const std::filesystem::path path = folder / ("synth-" + std::to_string(seed) + ".bin");
  synth_file(path, records, seed);
  return read_bytes(path);
}

// Numbers the classes 0 to 99, for example (3, 2) as 3 × 5 + 2 = 17. The number is unique only
// while the fine label is below 5.
int32_t class_of(const std::vector<uint8_t>& bytes, int64_t record) {
  return bytes[record * TEST_RECORD_BYTES] * 5 + bytes[record * TEST_RECORD_BYTES + 1];
}

}  // namespace

TEST(Synth, SameSeedGivesTheSameBytesAnotherSeedOthers) {
  TempFolder first, second;
  const std::vector<uint8_t> a = synth_bytes(first, 300, 5);
  EXPECT_EQ(a.size(), 300 * TEST_RECORD_BYTES);
  EXPECT_EQ(synth_bytes(second, 300, 5), a);
  EXPECT_NE(synth_bytes(second, 300, 6), a);
  // 120 records end inside the second block, so the common prefix must hold in the middle of a
  // block too.
  const std::vector<uint8_t> shorter = synth_bytes(second, 120, 5);
  EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), a.begin()))
      << "a prefix of the longer file";
}

// Each block of 100 records holds every (coarse, fine) once; a last partial block holds
// distinct classes; the order differs from block to block.
TEST(Synth, EveryBlockOfAHundredHoldsEachClassOnce) {
  TempFolder folder;
  const std::vector<uint8_t> bytes = synth_bytes(folder, 250, 1);
  for (int64_t r = 0; r < 250; ++r) {
    // The ranges come first because class_of would give (0, 5) and (1, 0) the same number, 5.
    ASSERT_LT(bytes[r * TEST_RECORD_BYTES], 20) << "record " << r;
    ASSERT_LT(bytes[r * TEST_RECORD_BYTES + 1], 5) << "record " << r;
  }
  for (int64_t block = 0; block < 3; ++block) {
    std::set<int32_t> classes;
    // The third block ends at 250 instead of 300, so 50 distinct classes are expected there.
    const int64_t end = std::min<int64_t>(block * 100 + 100, 250);
    for (int64_t r = block * 100; r < end; ++r) classes.insert(class_of(bytes, r));
    EXPECT_EQ(classes.size(), static_cast<std::size_t>(end - block * 100)) << "block " << block;
  }
  bool same_order = true;
  for (int64_t r = 0; r < 100; ++r) same_order &= class_of(bytes, r) == class_of(bytes, r + 100);
  EXPECT_FALSE(same_order);
}

// The looks are distinct and stable enough that a nearest class mean over the raw pixels,
// learned from one seed's pictures, names most pictures drawn from another seed; no two
// pictures of a class are alike.
TEST(Synth, ClassesAreTellableApartAndPicturesVary) {
  TempFolder folder;
  const std::vector<uint8_t> learn = synth_bytes(folder, 2000, 11);
  const std::vector<uint8_t> check = synth_bytes(folder, 1000, 12);
  std::vector<std::array<double, 3072>> mean(100);
  for (auto& m : mean) m.fill(0.0);
  for (int64_t r = 0; r < 2000; ++r)
    for (int32_t k = 0; k < 3072; ++k)
      mean[class_of(learn, r)][k] += learn[r * TEST_RECORD_BYTES + 2 + k] / 20.0;
  int32_t right = 0;
  for (int64_t r = 0; r < 1000; ++r) {
    int32_t best = -1;
    double best_distance = 0.0;
    for (int32_t c = 0; c < 100; ++c) {
      double distance = 0.0;
      for (int32_t k = 0; k < 3072; ++k) {
        const double d = check[r * TEST_RECORD_BYTES + 2 + k] - mean[c][k];
        distance += d * d;
      }
      // The first class is always taken because best is still -1; later ones must be strictly
      // nearer.
      if (best < 0 || distance < best_distance) {
        best = c;
        best_distance = distance;
      }
    }
    right += best == class_of(check, r);
  }
  // Guessing among 100 classes would get about 10 right.
  EXPECT_GT(right, 900) << "of 1000";

  for (int64_t r = 0; r < 100; ++r) {
    const auto first = learn.begin() + r * TEST_RECORD_BYTES;
    for (int64_t s = r + 100; s < 2000; s += 100)
      if (class_of(learn, s) == class_of(learn, r)) {
        // The labels are already equal here, so a difference can only lie in the picture bytes.
        ASSERT_FALSE(
            std::equal(first, first + TEST_RECORD_BYTES, learn.begin() + s * TEST_RECORD_BYTES));
      }
  }
}

TEST(Synth, RecordCountOutOfRangeWritesNothing) {
  TempFolder folder;
  for (int64_t records : {int64_t{0}, int64_t{-1}, SYNTH_MAX_RECORDS + 1}) {
    EXPECT_THROW(synth_file(folder / "out.bin", records, 1), std::runtime_error) << records;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << records;
  }
}
