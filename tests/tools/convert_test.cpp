/*
 * Runs `convert_file` on small record files in a temporary folder and checks the bytes it writes,
 * the count it returns and the text of the errors it throws. A record starts with a coarse and a
 * fine label byte, followed by the picture; conversion replaces the fine label with its position
 * inside the coarse class. The tests build input with `test_records`, call the converter directly
 * or through `convert_error`, then read the files back and compare folder listings, so that stray
 * files show up too.
 */
#include "tools/convert.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tool_fixture.h"

namespace {

// Builds the table that `rank_within_coarse` takes: the index is a fine label, the value its
// coarse class.
std::vector<int32_t> mapping_from_functions() {
  std::vector<int32_t> fine_to_coarse(100);
  for (int32_t fine = 0; fine < 100; ++fine) fine_to_coarse[fine] = coarse_of_fine(fine);
  return fine_to_coarse;
}

// Every fine label with its coarse class, in a scrambled order, some twice.
std::vector<Labels> every_fine_label() {
  std::vector<Labels> labels;
  for (int32_t k = 0; k < 130; ++k) {
    // 37 and 100 share no factor, so k = 0 to 99 reaches each fine label once (0, 37, 74, 11, ...)
    // and k = 100 to 129 repeats the first 30.
    const int32_t fine = (k * 37) % 100;
    labels.push_back({static_cast<uint8_t>(coarse_of_fine(fine)), static_cast<uint8_t>(fine)});
  }
  return labels;
}

// The message of the error `convert_file` throws, or "" when it succeeds.
std::string convert_error(const std::filesystem::path& in, const std::filesystem::path& out) {
  // An exception of another type is not turned into a message: it leaves the helper and fails the
  // test.
  try {
    convert_file(in, out);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

}  // namespace

TEST(Convert, SecondByteBecomesThePositionAndEveryOtherByteStays) {
  TempFolder folder;
  const std::vector<Labels> labels = every_fine_label();
  const std::vector<uint8_t> published = test_records(labels);
  write_bytes(folder / "published.bin", published);
  EXPECT_EQ(convert_file(folder / "published.bin", folder / "train.bin"),
            static_cast<int64_t>(labels.size()));

  const std::vector<uint8_t> converted = read_bytes(folder / "train.bin");
  ASSERT_EQ(converted.size(), published.size());
  const std::vector<int32_t> fine_to_coarse = mapping_from_functions();
  for (std::size_t r = 0; r < labels.size(); ++r) {
    const std::size_t at = r * TEST_RECORD_BYTES;
    EXPECT_EQ(converted[at], labels[r].coarse) << "record " << r;
    // The expected position comes from the label put into the input, so a converter that mixed up
    // records would fail here.
    EXPECT_EQ(converted[at + 1], rank_within_coarse(fine_to_coarse, labels[r].second))
        << "record " << r << ", fine label " << int{labels[r].second};
    EXPECT_TRUE(std::equal(published.begin() + at + 2, published.begin() + at + TEST_RECORD_BYTES,
                           converted.begin() + at + 2))
        << "picture of record " << r;
  }
  EXPECT_EQ(read_bytes(folder / "published.bin"), published);
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"published.bin", "train.bin"}));
}

TEST(Convert, ReplacesAnEarlierOutputButMakesNoFolder) {
  TempFolder folder;
  write_bytes(folder / "published.bin", test_records({{0, 30}, {4, 0}}));
  // The old output is shorter than the two records that replace it, 2 × 3074 = 6148 bytes;
  // appending would give 6248, so the size is enough to tell.
  write_bytes(folder / "old.bin", std::vector<uint8_t>(100, 1));
  ASSERT_EQ(convert_error(folder / "published.bin", folder / "old.bin"), "");
  EXPECT_EQ(read_bytes(folder / "old.bin").size(), 2 * TEST_RECORD_BYTES);
  EXPECT_EQ(convert_error(folder / "published.bin", folder / "data" / "train.bin"),
            (folder / "data" / "train.bin").string() + ": its folder " +
                (folder / "data").string() + " does not exist");
  EXPECT_FALSE(std::filesystem::exists(folder / "data"));
}

// Each kind of bad input: a message naming the file (and the record), nothing at OUT, an
// earlier OUT unchanged, and no temporary file left in the folder.
TEST(Convert, BadInputLeavesNothingWrittenAndNamesTheProblem) {
  // The second argument adds loose bytes after the records: 2 × 3074 + 5 = 6153.
  std::vector<uint8_t> not_whole = test_records({{0, 30}, {4, 0}}, 5);
  std::vector<uint8_t> fine_over_99 = test_records({{0, 30}, {0, 100}, {0, 4}});
  std::vector<uint8_t> other_class = test_records({{0, 30}, {4, 0}, {0, 1}});
  // Fine label 0 belongs to class 4, so this record is also a mismatch; the expected message
  // requires the range check to come before the class check.
  std::vector<uint8_t> coarse_over_19 = test_records({{0, 30}, {20, 0}});
  // Positions 0 to 4 are also valid fine labels, so the range check lets them through and only the
  // class check can tell that the file was converted before.
  std::vector<uint8_t> converted_already = test_records({{3, 2}, {0, 1}, {19, 4}});
  std::vector<uint8_t> late_error = test_records(every_fine_label());
  // The last of 130 records starts at byte 129 × 3074 = 396546, and + 1 is its fine label. The 129
  // good records before it must not reach the output.
  late_error[129 * TEST_RECORD_BYTES + 1] = 255;
  struct Case {
    const char* name;
    const std::vector<uint8_t>* bytes;  // nullptr: no input file
    std::vector<std::string> message;   // parts the message must hold
  };
  // A named vector, so that a case can point at it: a file of zero bytes is a different case from
  // nullptr, where no file is made.
  const std::vector<uint8_t> empty;
  const Case cases[] = {
      {"not whole records",
       &not_whole,
       {"in.bin: 6153 bytes is not a whole number of 3074-byte records (2 records and 5 bytes "
        "over)"}},
      {"empty", &empty, {"in.bin: holds no record"}},
      {"fine label over 99",
       &fine_over_99,
       {"in.bin: record 1 (at byte 3074): fine label 100 is over 99"}},
      {"fine label of another coarse class",
       &other_class,
       {"in.bin: record 2 (at byte 6148): fine label 1 belongs to coarse class 1, not 0"}},
      {"coarse label over 19",
       &coarse_over_19,
       {"in.bin: record 1 (at byte 3074): coarse label 20 is over 19"}},
      {"already converted",
       &converted_already,
       {"record 0 (at byte 0): fine label 2 belongs to coarse class 14, not 3",
        "already converted?"}},
      {"bad last record", &late_error, {"record 129 (at byte 396546): fine label 255 is over 99"}},
      {"missing input", nullptr, {"in.bin: no such file"}},
  };
  for (const Case& c : cases) {
    for (bool earlier_output : {false, true}) {
      TempFolder folder;
      if (c.bytes) write_bytes(folder / "in.bin", *c.bytes);
      const std::vector<uint8_t> earlier(77, 9);
      if (earlier_output) write_bytes(folder / "out.bin", earlier);
      // Taken after the setup, so equality afterwards rules out a new out.bin as well as a
      // leftover temporary file.
      const std::set<std::string> before = listing(folder.path());

      const std::string message = convert_error(folder / "in.bin", folder / "out.bin");
      for (const std::string& part : c.message)
        EXPECT_NE(message.find(part), std::string::npos) << c.name << ": " << message;
      EXPECT_EQ(listing(folder.path()), before) << c.name;
      if (earlier_output) {
        EXPECT_EQ(read_bytes(folder / "out.bin"), earlier) << c.name;
      }
    }
  }
}

TEST(Convert, OutputMayNotBeTheInput) {
  TempFolder folder;
  const std::vector<uint8_t> published = test_records({{0, 30}, {4, 0}});
  write_bytes(folder / "in.bin", published);
  std::filesystem::create_directory(folder / "sub");
  // Three spellings of one file, which a comparison of path text would take for different files.
  // The folder `sub` has to exist for `sub/..` to resolve.
  for (const std::filesystem::path& out :
       {folder / "in.bin", folder / "sub" / ".." / "in.bin", folder / "." / "in.bin"}) {
    const std::string message = convert_error(folder / "in.bin", out);
    EXPECT_NE(message.find("is the input file"), std::string::npos) << out << ": " << message;
  }
  EXPECT_EQ(read_bytes(folder / "in.bin"), published);
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"in.bin", "sub"}));
}

TEST(Convert, OutputThatIsAFolderIsRefused) {
  TempFolder folder;
  write_bytes(folder / "in.bin", test_records({{0, 30}}));
  std::filesystem::create_directory(folder / "out");
  const std::string message = convert_error(folder / "in.bin", folder / "out");
  EXPECT_NE(message.find("out: is a folder"), std::string::npos) << message;
  EXPECT_TRUE(std::filesystem::is_empty(folder / "out"));
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"in.bin", "out"}));
}
