// An input that cannot be reached is named with the system's reason, not as missing: a file
// used as a folder, a symbolic link loop, a name too long, a folder without search
// permission.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "data_files.h"
#include "failure_of.h"
#include "io/atomic_file.h"
#include "io/read_file.h"

namespace fs = std::filesystem;

TEST(ReadFile, NamesWhyAnInputCannotBeReached) {
  TempFolder folder;
  write_bytes(folder / "rose.png", {1, 2, 3});
  fs::create_symlink("loop-b", folder / "loop-a");
  fs::create_symlink("loop-a", folder / "loop-b");
  const struct {
    fs::path path;
    std::string reason;
  } cases[] = {
      {folder / "missing.bin", "no such file"},
      {folder / "rose.png" / "x.png", "cannot be reached: Not a directory"},
      {folder / "loop-a", "cannot be reached: Too many levels of symbolic links"},
      {folder / std::string(300, 'a'), "cannot be reached: File name too long"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of([&] { read_whole_file(c.path); }), c.path.string() + ": " + c.reason);
    EXPECT_EQ(failure_of([&] { read_file_start(c.path, 10); }), c.path.string() + ": " + c.reason);
  }
  // An output's folder that cannot be reached is not said to be missing either.
  EXPECT_EQ(failure_of([&] { check_output_file(folder / "loop-a" / "out.bin"); }),
            (folder / "loop-a" / "out.bin").string() + ": its folder " + (folder / "loop-a").string() +
                " cannot be reached: Too many levels of symbolic links");
  // Root searches any folder: the case needs another user.
  if (geteuid() == 0) GTEST_SKIP() << "run as root: no folder is closed to it";
  fs::create_directory(folder / "closed");
  write_bytes(folder / "closed" / "train.bin", {1});
  fs::permissions(folder / "closed", fs::perms::none);
  EXPECT_EQ(failure_of([&] { read_whole_file(folder / "closed" / "train.bin"); }),
            (folder / "closed" / "train.bin").string() + ": cannot be reached: Permission denied");
  fs::permissions(folder / "closed", fs::perms::owner_all);
}
