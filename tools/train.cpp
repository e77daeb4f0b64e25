/*
 * Runs one training from checks to saved results: it vets every output path, reads and checks the
 * training file, trains through train_bank, then saves. The bank is written first, then the
 * optional CSV of report figures, then the optional pictures. The file's bytes are read once and
 * serve the record check, the identity stored in the bank and the training itself.
 */
#include "tools/train.h"

#include <stdexcept>

#include "classifier/bank_store.h"
#include "draw/png_write.h"
#include "draw/text.h"
#include "figures/error_chart.h"
#include "figures/kernel_picture.h"
#include "io/atomic_file.h"
#include "io/printable_text.h"
#include "io/standard_stream.h"
#include "io/read_file.h"
#include "net/random.h"
#include "tools/evaluate.h"
#include "tools/out_folder.h"
#include "tools/progress_lines.h"
#include "tools/report_figures.h"
#include "tools/train_bank.h"

// The outputs are checked before the training file is read: one read from a stream cannot
// be read again once an output is refused.
void run_train(const TrainOptions& options, std::ostream& err) {
  check_not_input(options.train, options.bank);
  check_output_file(options.bank);
  const std::vector<std::string> pictures = {KERNELS_FILE, TRAINING_ERROR_FILE};
  // Holds three entries without an out folder and five with one. The progress lines and report
  // figures are listed even when their paths are empty.
  std::vector<std::pair<std::filesystem::path, std::string>> outputs = {
      {options.bank, "the bank"},
      {options.progress_lines, "the progress lines"},
      {options.report_figures, "the report figures"}};
  if (!options.out_dir.empty())
    for (const std::string& picture : pictures)
      outputs.emplace_back(options.out_dir / picture, "the picture " + picture);
  check_distinct_outputs(outputs);
  if (!options.report_figures.empty()) {
    check_not_input(options.train, options.report_figures);
    check_output_file(options.report_figures);
  }
  if (!options.out_dir.empty()) {
    check_text_font();
    check_out_folder(options.out_dir, pictures, {options.train});
  }
  check_progress_lines(options.progress_lines, {options.train});
  const std::vector<uint8_t> bytes = read_whole_file(options.train);
  check_records(bytes, input_name(options.train));
  const TrainingIdentity training = identify_training_bytes(bytes);
  // Opened once the records have passed their check, and before training, which writes to it as it
  // goes.
  ProgressLines lines = open_progress_lines(options.progress_lines, {options.train});

  const TrainedNetworks trained =
      train_bank(options.train, bytes, options.jobs, options.progress, err, lines, options.program);
  // random_state() is read after training has returned, so the bank stores the generator as
  // training left it; a call before train_bank would store the starting state instead.
  write_bank_file(options.bank, save_bank(*trained.bank, training, random_state()));
  finish_progress_lines(lines);
  err << "wrote " << printable_text(output_name(options.bank)) << ": the 21 networks trained on "
      << printable_text(input_name(options.train)) << "\n";
  if (!options.report_figures.empty()) {
    const std::string csv = report_figures_csv(trained.reports);
    write_file_atomically(options.report_figures, [&csv](std::FILE* file) {
      put_bytes(file, reinterpret_cast<const uint8_t*>(csv.data()), csv.size());
    });
    err << "wrote " << printable_text(options.report_figures.string())
        << ": the figures of every progress report\n";
  }
  // The bank is already written here, so a failure while making the folder or drawing a picture
  // still throws but comes too late to cost the trained networks.
  if (options.out_dir.empty()) return;
  make_out_folder(options.out_dir);
  write_png(options.out_dir / KERNELS_FILE, kernels_picture(*trained.bank));
  write_png(options.out_dir / TRAINING_ERROR_FILE, training_error_chart(trained.curves));
  err << "wrote " << printable_text(listed_pictures(options.out_dir, pictures)) << "\n";
}
