// The 21 networks trained on a training file exactly as the program trains them, with the
// progress display on standard error; shared by train and evaluate.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <vector>

#include "classifier/bank.h"
#include "classifier/training/training_display.h"
#include "figures/training_curves.h"
#include "tools/progress_lines.h"
#include "tools/report_figures.h"

// The trained networks, the curves of their progress reports and every report's figures.
struct TrainedNetworks {
  std::unique_ptr<NetworkBank> bank;
  TrainingCurves curves;
  TrainingReports reports;
};

// `bytes`: the file's contents, already checked (whole records, labels in range). Warns on
// `err` about coarse classes without a picture, whose fine networks learn nothing. The
// progress lines go to `lines` as they come; the reports' figures are kept beside.
TrainedNetworks train_bank(const std::filesystem::path& train, const std::vector<uint8_t>& bytes,
                           int32_t jobs, ProgressMode progress, std::ostream& err,
                           ProgressLines& lines, const std::string& program = "cnn-data");
