#include "tools/train.h"

#include <stdexcept>

#include "classifier/bank_store.h"
#include "io/atomic_file.h"
#include "io/read_file.h"
#include "net/random.h"
#include "tools/evaluate.h"
#include "tools/train_bank.h"

namespace fs = std::filesystem;

void run_train(const TrainOptions& options, std::ostream& err) {
  const std::vector<uint8_t> bytes = read_whole_file(options.train);
  check_records(bytes, options.train.string());
  std::error_code error;
  if (!fs::is_regular_file(options.train, error))
    throw std::runtime_error(options.train.string() +
                             ": not a regular file; the training reads it once per network");
  check_not_input(options.train, options.bank);
  check_output_file(options.bank);
  const TrainingIdentity training = identify_training_bytes(bytes);

  const std::unique_ptr<NetworkBank> bank =
      train_bank(options.train, bytes, options.jobs, options.progress, err);
  write_bank_file(options.bank, save_bank(*bank, training, random_state()));
  err << "wrote " << options.bank.string() << ": the 21 networks trained on "
      << options.train.string() << "\n";
}
