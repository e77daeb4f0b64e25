/*
 * Drives the atomic writer through success, failure midway and refusal, and read_whole_file
 * through its errors. The writer hands a callback the stream of a temporary file and puts that
 * file in OUT's place only once the callback has returned normally. Most tests therefore check two
 * things afterwards: OUT's bytes and the folder's listing, where a forgotten temporary file would
 * show.
 */
#include "io/atomic_file.h"
#include "io/read_file.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "data_files.h"
#include "failure_of.h"

// While the new contents are written, OUT still holds the old ones and the new ones sit in a
// temporary file beside it; afterwards only OUT remains, with the new contents.
TEST(WriteFileAtomically, ReplacesTheOutputOnlyWhenComplete) {
  TempFolder folder;
  const std::vector<uint8_t> old_bytes(40, 1), new_bytes(5000, 2);
  write_bytes(folder / "out.bin", old_bytes);
  write_file_atomically(folder / "out.bin", [&](std::FILE* file) {
    put_bytes(file, new_bytes.data(), new_bytes.size());
    // Checked from inside the callback, the one moment when both files exist.
    EXPECT_EQ(read_bytes(folder / "out.bin"), old_bytes);
    EXPECT_EQ(listing(folder.path()).size(), 2u);
  });
  EXPECT_EQ(read_bytes(folder / "out.bin"), new_bytes);
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"out.bin"}));
}

TEST(WriteFileAtomically, FailureWhileWritingLeavesTheOutputAndNoTemporaryFile) {
  TempFolder folder;
  const std::vector<uint8_t> old_bytes(40, 1), some(100, 3);
  write_bytes(folder / "out.bin", old_bytes);
  const std::string stopped = failure_of([&] {
    write_file_atomically(folder / "out.bin", [&](std::FILE* file) {
      put_bytes(file, some.data(), some.size());
      // Thrown after some bytes have been passed on, so there is a partly written file to clean
      // up. The message must come out unchanged, with no path added.
      throw std::runtime_error("stopped halfway");
    });
  });
  EXPECT_EQ(stopped, "stopped halfway");

  // A stream that cannot be written stands for a full or failing disk.
  std::FILE* read_only = std::fopen((folder / "out.bin").string().c_str(), "rb");
  ASSERT_NE(read_only, nullptr);
  const std::string short_write = failure_of([&] {
    // The callback ignores its own stream and writes to one opened for reading, which makes
    // put_bytes fail. The message still has to begin with OUT's path, though put_bytes is given
    // only a stream.
    write_file_atomically(folder / "out.bin",
                          [&](std::FILE*) { put_bytes(read_only, some.data(), some.size()); });
  });
  std::fclose(read_only);
  // rfind from position 0 tests for a prefix; the rest of the message is the reason, which is not
  // pinned here.
  EXPECT_EQ(short_write.rfind((folder / "out.bin").string() + ": write failed: ", 0), 0u)
      << short_write;

  EXPECT_EQ(read_bytes(folder / "out.bin"), old_bytes);
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"out.bin"}));
}

// As cp: no folder is made for the output, and a folder or a file in the way is named.
TEST(WriteFileAtomically, RefusesAMissingFolderAndAFolderAsOutput) {
  TempFolder folder;
  const std::vector<uint8_t> bytes(10, 4);
  std::filesystem::create_directory(folder / "a");
  write_bytes(folder / "plain", bytes);
  struct Case {
    std::filesystem::path out;
    std::string message;
  };
  // A missing folder is named as OUT's direct parent, "missing/b", even though "missing" is absent
  // too. A file in the way is named itself, however deep OUT lies below it: "plain/sub/out.bin"
  // blames "plain".
  const Case cases[] = {
      {folder / "missing" / "b" / "out.bin",
       (folder / "missing" / "b" / "out.bin").string() + ": its folder " +
           (folder / "missing" / "b").string() + " does not exist"},
      {folder / "a", (folder / "a").string() + ": is a folder; give a file name"},
      {folder / "plain" / "out.bin",
       (folder / "plain" / "out.bin").string() + ": " + (folder / "plain").string() +
           " is a file, not a folder"},
      {folder / "plain" / "sub" / "out.bin",
       (folder / "plain" / "sub" / "out.bin").string() + ": " + (folder / "plain").string() +
           " is a file, not a folder"},
  };
  for (const Case& c : cases) {
    // Stays false only if the refusal comes before the callback runs, so no contents are produced
    // for an output that cannot be written.
    bool called = false;
    EXPECT_EQ(failure_of([&] { write_file_atomically(c.out, [&](std::FILE*) { called = true; }); }),
              c.message);
    EXPECT_FALSE(called) << c.out;
    // The early check must give the same message as the writer, so a caller can run it before long
    // work.
    EXPECT_EQ(failure_of([&] { check_output_file(c.out); }), c.message);
  }
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{"a", "plain"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder / "a"));
}

// The temporary name does not grow with OUT's: the longest name the folder takes works.
TEST(WriteFileAtomically, TakesTheLongestFileName) {
  TempFolder folder;
  // Adding a suffix such as ".tmp" to this name would make 259 characters, more than a folder with
  // a limit of 255 accepts.
  const std::string longest(255, 'n');
  const std::vector<uint8_t> bytes(10, 4);
  check_output_file(folder / longest);
  write_file_atomically(folder / longest,
                        [&](std::FILE* file) { put_bytes(file, bytes.data(), bytes.size()); });
  EXPECT_EQ(read_bytes(folder / longest), bytes);
  EXPECT_EQ(listing(folder.path()), (std::set<std::string>{longest}));
}

TEST(ReadWholeFile, NamesTheFileAndTheReason) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "sub");
  EXPECT_EQ(failure_of([&] { read_whole_file(folder / "none.bin"); }),
            (folder / "none.bin").string() + ": no such file");
  EXPECT_EQ(failure_of([&] { read_whole_file(folder / "sub"); }),
            (folder / "sub").string() + ": is a folder, not a file");
  // Two records and 70000 more bytes, 76148 in all, must come back whole and in order.
  const std::vector<uint8_t> bytes = test_records({{1, 2}, {3, 4}}, 70000);
  write_bytes(folder / "f.bin", bytes);
  EXPECT_EQ(read_whole_file(folder / "f.bin"), bytes);
}
