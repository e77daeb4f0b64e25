// Where train and evaluate write their progress lines: standard output, as the program does,
// or the file given with --progress-lines, so a terminal is left to the display.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/read_file.h"

struct ProgressLines {
  std::filesystem::path name;  // empty: standard output
  std::unique_ptr<std::FILE, FileCloser> file;
  bool failed = false;  // a write to the file failed
  int error = 0;        // errno of the first failure
};

// Fails, naming the file, unless an empty `name` (standard output) or a file that could be
// written now: none of `inputs`, in a folder that takes a new file. Nothing is created.
void check_progress_lines(const std::filesystem::path& name,
                          const std::vector<std::filesystem::path>& inputs);

// Standard output for an empty `name`; otherwise the file, checked as check_progress_lines
// does and then created or emptied, so a bad name fails before training. Throws
// std::runtime_error naming the file.
ProgressLines open_progress_lines(const std::filesystem::path& name,
                                  const std::vector<std::filesystem::path>& inputs);

// Writes one line and flushes it, so `tail -f FILE` follows the training.
void write_progress_line(ProgressLines& lines, std::string_view line);

// Closes the file; throws std::runtime_error naming it when a write or the close failed.
void finish_progress_lines(ProgressLines& lines);
