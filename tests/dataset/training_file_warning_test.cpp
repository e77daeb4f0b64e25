#include "dataset/training_file_warning.h"

#include <gtest/gtest.h>

#include "data_files.h"

namespace {

std::vector<uint8_t> with_head(std::vector<uint8_t> bytes, std::size_t offset, const std::string& head) {
  if (bytes.size() < offset + head.size()) bytes.resize(offset + head.size());
  std::copy(head.begin(), head.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return bytes;
}

// `count` records labelled (coarse, second).
std::vector<Labels> repeated(int count, Labels labels) { return std::vector<Labels>(count, labels); }

std::vector<Labels> joined(std::vector<Labels> a, const std::vector<Labels>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// Every kind of warning, from files as a user would have them; the file read a few records
// at a time gives what the counts of the whole file give.
TEST(TrainingFileWarning, NamesTheKindCountsAndFix) {
  TempFolder folder;
  const std::vector<uint8_t> records = test_records({{3, 1}, {19, 4}, {0, 0}});
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> parts;  // empty: no warning
  } cases[] = {
      {"converted.bin", records, {}},
      {"published.bin", test_records({{3, 60}, {19, 4}, {11, 37}}),
       {"looks unconverted: 2 of 3 records have a second byte from 5 to 99",
        "cnn-data convert published.bin"}},
      // 300 unconverted records after 256 converted ones: past the first read.
      {"late.bin", test_records(joined(repeated(256, {2, 3}), repeated(300, {2, 44}))),
       {"looks unconverted: 300 of 556 records"}},
      {"some-bad.bin", test_records({{3, 1}, {25, 1}, {4, 7}, {4, 200}}),
       {"3 of 4 records have labels out of range (1 a coarse label over 19, 2 a fine position "
        "over 4)",
        "cnn-data info"}},
      {"picture.png", with_head(records, 0, "\x89PNG\r\n\x1a\n"), {"is a PNG picture", "cnn-data convert"}},
      {"short.png", with_head({}, 0, "\x89PNG\r\n\x1a\n"), {"is a PNG picture"}},
      {"photo.jpg", with_head(records, 0, "\xff\xd8\xff\xe0"), {"is a JPEG picture"}},
      {"cifar.tar.gz", with_head(records, 0, "\x1f\x8b\x08"), {"is a gzip archive"}},
      {"cifar.tar", with_head(with_head(records, 0, "cifar-100-binary/"), 257, "ustar"),
       {"is a tar archive"}},
      // A valid first label: "ustar" among the picture bytes is no archive.
      {"ustar-in-picture.bin", with_head(records, 257, "ustar"), {}},
  };
  for (const auto& c : cases) {
    write_bytes(folder / c.name, c.bytes);
    const std::string warning = training_file_warning(folder / c.name);
    // The page's warnings for the file held whole: the same line, after none of its own
    // (these files hold whole records, or are of a known format).
    const std::vector<std::string> held = training_file_warnings((folder / c.name).string(), c.bytes);
    EXPECT_EQ(held, warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{warning}) << c.name;
    EXPECT_EQ(training_file_warnings_of(folder / c.name, (folder / c.name).string()), held) << c.name;
    if (c.parts.empty()) {
      EXPECT_EQ(warning, "") << c.name;
      continue;
    }
    for (const std::string& part : c.parts) EXPECT_NE(warning.find(part), std::string::npos) << c.name << ": " << warning;
    EXPECT_NE(warning.find((folder / c.name).string()), std::string::npos) << warning;

    LabelCounts counts;
    count_labels(c.bytes, counts);
    const std::string name = (folder / c.name).string();
    EXPECT_EQ(training_file_warning(name, c.bytes, counts), warning) << c.name;
  }
}

// Nothing to warn of in what cannot be read: the unusable-file message says why.
TEST(TrainingFileWarning, SilentWhenTheFileCannotBeRead) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "a folder");
  EXPECT_EQ(training_file_warning(folder / "absent.bin"), "");
  EXPECT_EQ(training_file_warning(folder / "a folder"), "");
}

// What only the whole file can show comes first, then the line cnn-demo would give; the
// file read a piece at a time gives the same.
TEST(TrainingFileWarning, HeldWholeSaysMissingAndTrailingBytes) {
  std::vector<uint8_t> trailing = test_records({{3, 1}, {3, 60}});
  trailing.resize(trailing.size() + 5);
  std::vector<uint8_t> one_over = test_records({{3, 1}});
  one_over.push_back(0);
  const struct {
    std::vector<uint8_t> bytes;
    std::vector<std::string> starts;  // each warning's start
  } cases[] = {
      {{}, {"f.bin holds no record: 0 bytes, less than one 3074-byte record"}},
      {{1, 2, 3}, {"f.bin holds no record: 3 bytes"}},
      {{1}, {"f.bin holds no record: 1 byte, less than one 3074-byte record"}},
      {one_over, {"f.bin: 1 byte after the last whole record is left out"}},
      {trailing, {"f.bin: 5 bytes after the last whole record are left out", "f.bin: 1 of 2 records have labels out of range"}},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    const std::vector<std::string> warnings = training_file_warnings("f.bin", c.bytes);
    write_bytes(folder / "f.bin", c.bytes);
    EXPECT_EQ(training_file_warnings_of(folder / "f.bin", "f.bin"), warnings);
    ASSERT_EQ(warnings.size(), c.starts.size()) << c.starts.front();
    for (std::size_t k = 0; k < warnings.size(); ++k)
      EXPECT_EQ(warnings[k].substr(0, c.starts[k].size()), c.starts[k]);
  }
}

// The page's visitor has no shell: its advice names no command, the archive the data comes
// in is said to be readable as it is, and no advice would write over the file it is about.
TEST(TrainingFileWarning, PageAdviceIsWhatTheVisitorCanDoThere) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* kind;
  } cases[] = {
      {"photo.png", with_head(test_records({{3, 1}}), 0, "\x89PNG\r\n\x1a\n"), "is a PNG picture, not"},
      {"cifar.zip", with_head(test_records({{3, 1}}), 0, "PK\x03\x04"), "is a zip archive, not"},
      {"published.bin", test_records({{3, 60}, {11, 37}}), "looks unconverted"},
      {"bad.bin", test_records({{25, 1}}), "have labels out of range"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> page = training_file_warnings(c.name, c.bytes, FileAdvice::Page);
    ASSERT_EQ(page.size(), 1u) << c.name;
    EXPECT_NE(page[0].find(c.kind), std::string::npos) << page[0];
    EXPECT_NE(page[0].find("cifar-100-binary.tar.gz as downloaded"), std::string::npos) << page[0];
    for (const char* command : {"cnn-data", "mv ", "unpack"})
      EXPECT_EQ(page[0].find(command), std::string::npos) << page[0];
  }
  // On the command line the picture is put aside before anything is made in its place.
  const std::string native =
      training_file_warnings("photo.png", cases[0].bytes, FileAdvice::Commands).at(0);
  EXPECT_NE(native.find("put photo.png aside, then make one in its place with \"cnn-data convert "
                        "train.bin photo.png\""),
            std::string::npos)
      << native;
}
