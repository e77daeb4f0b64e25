/*
 * Checks reading a training file into memory, counting its whole 3074-byte records, and putting
 * into words why a file is unusable. Reading and usability are separate questions: an empty file
 * is read successfully with length 0, yet it is reported as a problem because it holds no record.
 * A path that is missing, or is no regular file, gives no value at all.
 */
#include "dataset/training_file.h"

#include <gtest/gtest.h>

#include "data_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

TEST(ReadTrainingFile, HoldsEveryByteThenAZero) {
  TempFolder folder;
  const std::vector<uint8_t> bytes = test_records({{3, 1}, {19, 4}}, 5);
  write_bytes(folder / "train.bin", bytes);
  const std::optional<TrainingFile> file = read_training_file(folder / "train.bin");
  ASSERT_TRUE(file.has_value());
  // length counts the five trailing bytes as well; leaving out a partial record is up to
  // record_count.
  ASSERT_EQ(file->length, static_cast<int64_t>(bytes.size()));
  ASSERT_EQ(file->bytes.size(), bytes.size() + 1);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file->bytes.begin()));
  EXPECT_EQ(file->bytes.back(), 0);
}

TEST(ReadTrainingFile, EmptyFileIsReadWithLengthZero) {
  TempFolder folder;
  write_bytes(folder / "train.bin", {});
  const std::optional<TrainingFile> file = read_training_file(folder / "train.bin");
  // A value with length 0, unlike the empty optional for a missing file, so callers have to check
  // the length or record count too.
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->length, 0);
  EXPECT_EQ(file->bytes, std::vector<uint8_t>{0});
}

TEST(ReadTrainingFile, MissingFileOrFolderGivesNothing) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "a folder");
  EXPECT_FALSE(read_training_file(folder / "absent.bin").has_value());
  EXPECT_FALSE(read_training_file(folder / "a folder").has_value());
}

// A FIFO is not a file to train on: it gives nothing, and is never opened, so the read
// does not wait for a writer that never comes.
TEST(ReadTrainingFile, FifoGivesNothingWithoutBlocking) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a named pipe";
#else
  TempFolder folder;
  const std::filesystem::path fifo = folder / "pipe";
  // The FIFO has no writer, so a plain blocking open for reading would hang the test here instead
  // of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(read_training_file(fifo).has_value());
  EXPECT_EQ(training_file_problem(fifo), "is a FIFO, not a regular file");
#endif
}

// Every reason training would learn nothing, as the program's warning names it.
TEST(TrainingFileProblem, NamesWhatIsWrong) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "a folder");
  write_bytes(folder / "empty.bin", {});
  write_bytes(folder / "short.bin", std::vector<uint8_t>(3073, 1));
  write_bytes(folder / "one.bin", test_records({{3, 1}}));
  // An empty problem text means the file can be used; one whole record is enough. The last case
  // treats the file one.bin as a folder, which the system refuses with a different error from that
  // for a missing name.
  const struct {
    const char* name;
    std::string problem;
  } cases[] = {
      {"absent.bin", "does not exist"},
      {"a folder", "is a folder, not a file"},
      {"empty.bin", "is empty"},
      {"short.bin", "holds 3073 bytes, less than one 3074-byte record"},
      {"one.bin", ""},
      // Not missing, but out of reach, with the system's reason.
      {"one.bin/train.bin", "cannot be reached: Not a directory"},
  };
  for (const auto& c : cases) EXPECT_EQ(training_file_problem(folder / c.name), c.problem) << c.name;
#ifndef _WIN32
  EXPECT_EQ(training_file_problem("/dev/null"), "is a character device, not a regular file");
#endif
}

TEST(RecordCount, IsWholeRecordsRoundedDown) {
  struct Case {
    int64_t length, records;
  };
  // The lengths sit on both sides of each step: 6147 is one byte short of two records and gives 1,
  // 6148 gives 2.
  const Case cases[] = {{0, 0},
                        {1, 0},
                        {3073, 0},
                        {3074, 1},
                        {3075, 1},
                        {6147, 1},
                        {6148, 2},
                        {3074 * 3 + 3073, 3},
                        {3074 * 1000, 1000}};
  for (const Case& c : cases) {
    TrainingFile file;
    file.length = c.length;
    // Keeps the layout read_training_file gives, length bytes and then a zero. Counting the
    // vector's size instead of length would turn 3073 into a whole record.
    file.bytes.assign(static_cast<std::size_t>(c.length) + 1, 0);
    EXPECT_EQ(record_count(file), c.records) << "length " << c.length;
  }
}

TEST(RecordCount, OfAFileWithTrailingBytes) {
  TempFolder folder;
  write_bytes(folder / "train.bin", test_records({{0, 0}, {1, 1}, {2, 2}}, 3073));
  const std::optional<TrainingFile> file = read_training_file(folder / "train.bin");
  ASSERT_TRUE(file.has_value());
  // 9222 + 3073 = 12295 bytes, one short of four records, so the count below must stay at 3.
  EXPECT_EQ(file->length, 3 * 3074 + 3073);
  EXPECT_EQ(record_count(*file), 3);
}
