// cnn-data evaluate: trains the 21 networks on one file as the program does, names every
// picture of another, and reports how often it was right.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "classifier/bank.h"
#include "classifier/bank_file.h"
#include "classifier/evaluation.h"
#include "classifier/training/training_display.h"
#include "figures/training_curves.h"

inline constexpr const char* CONFUSION_FILE = "confusion.png";
inline constexpr const char* MISTAKES_FILE = "mistakes.png";
inline constexpr const char* KERNELS_FILE = "kernels.png";
inline constexpr const char* TRAINING_ERROR_FILE = "training-error.png";

struct EvaluateOptions {
  std::filesystem::path train, test;
  std::filesystem::path bank;     // a saved bank to evaluate instead of training on `train`
  int32_t jobs = 1;               // as the program's --jobs: 0 one per core
  std::filesystem::path out_dir;  // the pictures go here; empty: none
  std::filesystem::path report;   // the Markdown report; empty: standard output
  std::filesystem::path progress_lines;  // the progress lines; empty: standard output
  ProgressMode progress = ProgressMode::Off;
  std::string program = "cnn-data";  // the name the messages go by
};

// The files' contents, checked: the training file's, or the bank's when one is given.
struct EvaluationInputs {
  std::vector<uint8_t> train, test;
  std::optional<SavedBank> bank;
};

// Fails, naming the file and the first bad record, unless `bytes` is one or more whole
// records whose coarse labels are 0..19 and fine positions 0..4.
void check_records(const std::vector<uint8_t>& bytes, const std::string& name);

// Checks that no two outputs meet (the report, the progress lines, each picture of the out
// folder), reads and checks the input files and checks that every output can go where it is
// asked to, all before any training; throws std::runtime_error with the reason.
EvaluationInputs read_evaluation_inputs(const EvaluateOptions& options);

// What the training left for the pictures: the networks and their progress figures (none
// for a bank loaded from its file).
struct TrainedBank {
  const NetworkBank& bank;
  const TrainingCurves* curves;
};

// The pictures --out draws: the confusion matrix, the mistakes, the kernels and, when the
// networks are trained here, the training error.
std::vector<std::string> evaluation_pictures(const EvaluateOptions& options);

// Writes the pictures (with an out folder) and the report: to its file, or to `out`.
void write_evaluation_outputs(const Evaluation& evaluation, const EvaluationInputs& inputs,
                              const EvaluateOptions& options, double training_seconds,
                              const TrainedBank& trained, std::ostream& out);

// The whole command: checks, trains through the program's schedule (progress lines on
// standard output or in options.progress_lines) or loads the bank, evaluates, writes; notes what it wrote on `err`.
Evaluation run_evaluate(const EvaluateOptions& options, std::ostream& out, std::ostream& err);
