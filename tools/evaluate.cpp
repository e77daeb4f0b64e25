/*
 * Runs an evaluation from its options to its files. read_evaluation_inputs refuses bad outputs and
 * inputs first, because training comes next and its work would be lost. run_evaluate then trains
 * the networks or restores them from a bank, evaluates the test records and hands everything to
 * write_evaluation_outputs, which stages the pictures and the report in one set and commits them
 * together. Whether a bank was given steers each stage: with one, no training file is read, no
 * progress lines are opened and no training error is drawn.
 */
#include "tools/evaluate.h"

#include <chrono>
#include <memory>
#include <stdexcept>

#include "classifier/bank_store.h"
#include "classifier/training/parallel_schedule.h"
#include "classifier/training/training_steps.h"
#include "draw/png_write.h"
#include "draw/text.h"
#include "figures/error_chart.h"
#include "figures/heat_map.h"
#include "figures/kernel_picture.h"
#include "figures/mistake_sheet.h"
#include "dataset/training_file_warning.h"
#include "io/atomic_file.h"
#include "io/printable_text.h"
#include "io/standard_stream.h"
#include "io/read_file.h"
#include "tools/eval_report.h"
#include "tools/info.h"
#include "tools/out_folder.h"
#include "tools/progress_lines.h"
#include "dataset/record_checks.h"
#include "tools/train_bank.h"

namespace fs = std::filesystem;

namespace {

// A path that was not given is in the list too, as an empty one, so check_output skips empty
// entries.
std::vector<fs::path> inputs_of(const EvaluateOptions& options) {
  return {options.train, options.test, options.bank};
}

// An output may not be an input and must be writable now (io's check): each would only
// fail once the training is over.
void check_output(const fs::path& out, const EvaluateOptions& options) {
  for (const fs::path& input : inputs_of(options))
    if (!input.empty()) check_not_input(input, out);
  check_output_file(out);
}

// Where the report finds a picture: relative to the report's folder when it goes to a file,
// as given when it goes to standard output.
std::string link_to(const fs::path& picture, const EvaluateOptions& options) {
  if (options.report.empty()) return picture.generic_string();
  // Both paths are made absolute first, since lexically_relative finds no answer between an
  // absolute and a relative path. A report /w/docs/r.md and a picture /w/out/confusion.png give
  // ../out/confusion.png.
  const fs::path relative =
      fs::absolute(picture).lexically_relative(fs::absolute(options.report).parent_path());
  // The result is empty when no relative path exists, as between two Windows drives; the link is
  // then the absolute path.
  return relative.empty() ? fs::absolute(picture).generic_string() : relative.generic_string();
}

}  // namespace

// This list serves the checks before training and the closing message, so it must name the same
// files that write_evaluation_outputs stages.
std::vector<std::string> evaluation_pictures(const EvaluateOptions& options) {
  std::vector<std::string> pictures = {CONFUSION_FILE, MISTAKES_FILE, KERNELS_FILE};
  if (options.bank.empty()) pictures.push_back(TRAINING_ERROR_FILE);
  return pictures;
}

// The first bad label of either kind, so the message names the earliest record to fix.
void check_records(const std::vector<uint8_t>& bytes, const std::string& name) {
  // The format is tested before the length, so that a picture or an archive is reported as such
  // and not as a file with a broken record.
  if (const std::string refusal = not_a_training_file(bytes); !refusal.empty())
    throw std::runtime_error(name + ": " + refusal);
  const FileReport report = inspect_records(bytes);
  check_whole_records(report.length, name);
  // -1 stands for no bad label of that kind, so it must be ruled out before std::min, which would
  // pick it over a real record. With the first bad coarse label in record 7 and the first bad fine
  // one in record 3, `bad` is 3.
  const int64_t bad = report.first_bad_coarse == -1 ? report.first_bad_fine
                      : report.first_bad_fine == -1
                          ? report.first_bad_coarse
                          : std::min(report.first_bad_coarse, report.first_bad_fine);
  if (bad == -1) return;
  const int32_t coarse = bytes[bad * RECORD_BYTES], fine = bytes[bad * RECORD_BYTES + 1];
  const int64_t bad_records = report.coarse_out_of_range + report.fine_out_of_range;
  const std::string others =
      bad_records == 1 ? ""
                       : " (" + std::to_string(bad_records) + " records with labels out of range)";
  // When both labels of the record are bad, the coarse one is named. Past this test the coarse
  // label is in range, so the fine position must be the bad one.
  if (coarse >= COARSE_CLASSES)
    throw std::runtime_error(record_at(name, bad) + "coarse label " + std::to_string(coarse) +
                             " is over " + std::to_string(COARSE_CLASSES - 1) + others);
  throw std::runtime_error(record_at(name, bad) + "fine position " + std::to_string(fine) +
                           " is over " + std::to_string(FINE_PER_COARSE - 1) + others +
                           "; a file in the published layout needs 'cnn-data convert' first");
}

EvaluationInputs read_evaluation_inputs(const EvaluateOptions& options) {
  std::vector<std::pair<fs::path, std::string>> outputs = {
      {options.report, "the report"}, {options.progress_lines, "the progress lines"}};
  if (!options.out_dir.empty())
    for (const std::string& picture : evaluation_pictures(options))
      outputs.emplace_back(options.out_dir / picture, "the picture " + picture);
  // Two outputs on one path would overwrite each other, so this is settled before a folder or a
  // file is looked at. Each path carries a description of what it is for.
  check_distinct_outputs(outputs);
  std::error_code error;
  if (!options.out_dir.empty()) {
    check_text_font();
    check_out_folder(options.out_dir, evaluation_pictures(options), inputs_of(options));
  }
  // A report beside the pictures goes into the folder made for them.
  const bool beside_pictures =
      !options.out_dir.empty() && !fs::exists(options.out_dir, error) &&
      (options.report.parent_path() / "").lexically_normal() ==
          (options.out_dir / "").lexically_normal();
  // A report inside a folder that does not exist yet skips this check: there is no folder to test,
  // and no input can lie in it. Appending "" ends both paths in a separator before they are
  // compared, so the folder "out" and the report "./out/r.md" both give "out/".
  if (!options.report.empty() && !beside_pictures) check_output(options.report, options);
  // The outputs first: an input read from a stream cannot be read again once one is refused.
  EvaluationInputs inputs;
  if (!options.bank.empty()) {
    // inputs.train stays empty on this path, and inputs.bank being set is what later code tests to
    // tell the two cases apart.
    inputs.bank = read_bank_file(options.bank);
  } else {
    check_progress_lines(options.progress_lines, {options.train, options.test});
    inputs.train = read_whole_file(options.train);
    check_records(inputs.train, input_name(options.train));
  }
  inputs.test = read_whole_file(options.test);
  check_records(inputs.test, input_name(options.test));
  return inputs;
}

// The pictures first, so the report never links a picture that failed.
void write_evaluation_outputs(const Evaluation& evaluation, const EvaluationInputs& inputs,
                              const EvaluateOptions& options, double training_seconds,
                              const TrainedBank& trained, std::ostream& out) {
  FileSet set;  // the pictures and the report: in place together, or not at all
  ReportContext context;
  context.train_name = input_name(options.train);
  context.test_name = input_name(options.test);
  context.bank_name = input_name(options.bank);
  context.train_records = static_cast<int64_t>(inputs.train.size()) / RECORD_BYTES;
  // The option may be 0 for one network per core, so the report takes the number from
  // schedule_jobs rather than the option itself.
  context.jobs = schedule_jobs(options.jobs);
  context.training_seconds = training_seconds;
  if (!options.out_dir.empty()) {
    // The picture and the report's table both use this one list, which keeps their rows in step.
    context.shown_mistakes = surest_mistakes(evaluation, MISTAKE_ROWS);
    const fs::path confusion = options.out_dir / CONFUSION_FILE;
    const fs::path mistakes = options.out_dir / MISTAKES_FILE;
    make_out_folder(options.out_dir);
    const fs::path kernels = options.out_dir / KERNELS_FILE;
    const fs::path training_error = options.out_dir / TRAINING_ERROR_FILE;
    stage_png(set, confusion, confusion_heat_map(evaluation));
    // With a bank there is no training file: the class pictures come from the test file.
    const std::vector<uint8_t>& class_pictures = inputs.bank ? inputs.test : inputs.train;
    stage_png(set, mistakes,
              mistake_sheet(context.shown_mistakes, inputs.test, class_pictures,
                            inputs.bank ? ClassPicturesFrom::Test : ClassPicturesFrom::Training));
    stage_png(set, kernels, kernels_picture(trained.bank));
    context.kernels_link = link_to(kernels, options);
    // A saved bank keeps no progress figures: no training-error picture then.
    if (trained.curves != nullptr) {
      // evaluation_pictures decides on this picture by options.bank, this code by the curves;
      // run_evaluate keeps the two in agreement by passing null curves exactly when a bank was
      // read.
      stage_png(set, training_error, training_error_chart(*trained.curves));
      context.training_error_link = link_to(training_error, options);
    }
    context.confusion_link = link_to(confusion, options);
    context.mistakes_link = link_to(mistakes, options);
  }
  // The links must be in the context by now, since evaluation_report leaves out the pictures
  // section when the confusion link is empty.
  const std::string report = evaluation_report(evaluation, context);
  if (!options.report.empty())
    stage_file(set, options.report, [&report](std::FILE* file) {
      put_bytes(file, reinterpret_cast<const uint8_t*>(report.data()), report.size());
    });
  // The commit comes before anything is printed: if it throws, no report linking the pictures
  // reaches `out`.
  commit_files(set);
  if (options.report.empty()) out << report << std::flush;
}

Evaluation run_evaluate(const EvaluateOptions& options, std::ostream& out, std::ostream& err) {
  const EvaluationInputs inputs = read_evaluation_inputs(options);
  // The clock starts after the inputs are read and stops before the evaluation, so the seconds in
  // the report cover the training and its progress lines only.
  const auto start = std::chrono::steady_clock::now();
  TrainedNetworks trained;
  if (inputs.bank) {
    trained.bank = std::make_unique<NetworkBank>();
    restore_bank(*inputs.bank, *trained.bank);
  } else {
    ProgressLines lines =
        open_progress_lines(options.progress_lines, {options.train, options.test});
    trained = train_bank(options.train, inputs.train, options.jobs, options.progress, err, lines,
                         options.program);
    // The progress lines are finished before the evaluation starts, so a failure there surfaces
    // before any picture or report is written.
    finish_progress_lines(lines);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ConfidenceTable table{};
  const Evaluation evaluation = evaluate(*trained.bank, inputs.test, table);
  const std::vector<std::string> pictures = evaluation_pictures(options);
  // The curves are passed as a pointer into `trained`, which lives until this function returns.
  write_evaluation_outputs(evaluation, inputs, options, seconds,
                           {*trained.bank, inputs.bank ? nullptr : &trained.curves}, out);
  // These notes go to `err` to keep them out of a report printed on `out`, and come after the
  // commit, so they name only files that are in place.
  if (!options.out_dir.empty())
    err << "wrote " << printable_text(listed_pictures(options.out_dir, pictures)) << "\n";
  if (!options.report.empty()) err << "wrote " << printable_text(options.report.string()) << "\n";
  return evaluation;
}
