#include "tools/train.h"

#include <stdexcept>

#include "classifier/bank_store.h"
#include "draw/png_write.h"
#include "draw/text.h"
#include "figures/error_chart.h"
#include "figures/kernel_picture.h"
#include "io/atomic_file.h"
#include "io/read_file.h"
#include "net/random.h"
#include "tools/evaluate.h"
#include "tools/out_folder.h"
#include "tools/train_bank.h"

void run_train(const TrainOptions& options, std::ostream& err) {
  const std::vector<uint8_t> bytes = read_whole_file(options.train);
  check_records(bytes, options.train.string());
  check_not_input(options.train, options.bank);
  check_output_file(options.bank);
  const std::vector<std::string> pictures = {KERNELS_FILE, TRAINING_ERROR_FILE};
  if (!options.out_dir.empty()) {
    check_text_font();
    check_out_folder(options.out_dir, pictures, {options.train, options.bank});
  }
  const TrainingIdentity training = identify_training_bytes(bytes);

  const TrainedNetworks trained =
      train_bank(options.train, bytes, options.jobs, options.progress, err);
  write_bank_file(options.bank, save_bank(*trained.bank, training, random_state()));
  err << "wrote " << options.bank.string() << ": the 21 networks trained on "
      << options.train.string() << "\n";
  if (options.out_dir.empty()) return;
  make_out_folder(options.out_dir);
  write_png(options.out_dir / KERNELS_FILE, kernels_picture(*trained.bank));
  write_png(options.out_dir / TRAINING_ERROR_FILE, training_error_chart(trained.curves));
  err << "wrote " << listed_pictures(options.out_dir, pictures) << "\n";
}
