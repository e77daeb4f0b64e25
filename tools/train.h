// cnn-data train: trains the 21 networks on a file exactly as the program does and saves
// them, with the generator's state, as a bank file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "classifier/training/training_display.h"

struct TrainOptions {
  std::filesystem::path train, bank;
  std::filesystem::path out_dir;  // the kernels and training-error pictures go here; empty: none
  int32_t jobs = 1;  // as the program's --jobs: 0 one per core
  std::filesystem::path progress_lines;  // the progress lines go here; empty: standard output
  std::filesystem::path report_figures;  // every progress report's figures as CSV; empty: none
  ProgressMode progress = ProgressMode::Off;
  std::string program = "cnn-data";  // the name the messages go by
};

// Checks TRAIN (whole records, labels in range) and that BANK (and the pictures, with an out
// folder) and the progress lines' file can be written, all before training; trains with the
// progress lines on standard output or in that file; writes BANK atomically, then the pictures, and says so on `err`. Throws
// std::runtime_error naming the file on any failure.
void run_train(const TrainOptions& options, std::ostream& err);
