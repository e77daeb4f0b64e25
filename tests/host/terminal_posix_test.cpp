/*
 * Checks is_terminal against real descriptors: a regular file, both ends of a pipe and, where one
 * can be opened, the controlling terminal.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/terminal.h"
#include "temp_folder.h"

TEST(IsTerminal, FilesAndPipesAreNot) {
  const TempFolder folder;
  // O_EXCL makes the open fail if the name exists, so the descriptor belongs to a newly made file.
  const int file = open((folder / "file").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(file, 0);
  EXPECT_FALSE(is_terminal(file));
  close(file);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  EXPECT_FALSE(is_terminal(pipe_ends[0]));
  EXPECT_FALSE(is_terminal(pipe_ends[1]));
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  const int tty = open("/dev/tty", O_RDWR);
  if (tty >= 0) {  // only with a controlling terminal
    EXPECT_TRUE(is_terminal(tty));
    close(tty);
  }
}
