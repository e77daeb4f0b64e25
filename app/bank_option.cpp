#include "app/bank_option.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

#include "classifier/bank_store.h"
#include "dataset/training_file.h"
#include "io/atomic_file.h"
#include "io/printable_text.h"
#include "io/read_file.h"
#include "net/random.h"

namespace fs = std::filesystem;

// Everything that can fail is checked here, before the window opens: the bank is decoded
// now and only installed on the first tick, where training would have run. The training
// file is never opened unless it is a regular file.
void prepare_bank_option(App& app, const fs::path& bank_file) {
  std::error_code error;
  if (fs::exists(bank_file, error)) {
    auto saved = std::make_shared<const SavedBank>(read_bank_file(bank_file));
    check_trained_on(*saved, bank_file, identify_training_file(app.file), app.file);
    // The same messages to the handler as training sends, without progress lines.
    app.train = [saved](NetworkBank& bank, const std::function<void(int32_t)>& after_each,
                        const fs::path&, int32_t, std::span<const uint8_t>) {
      restore_bank(*saved, bank);
      for (int32_t index = 0; index < NETWORK_COUNT; ++index) after_each(index);
    };
    return;
  }
  check_not_input(app.file, bank_file);
  check_output_file(bank_file);
  open_regular_file(app.file);  // missing, a folder or a FIFO: said now, the FIFO never opened
  // The file is read once, and the bank named after the very bytes it trained on: a file
  // replaced meanwhile cannot give a bank named after other bytes.
  app.train = [&app, bank_file, train = app.train](
                  NetworkBank& bank, const std::function<void(int32_t)>& after_each,
                  const fs::path& file, int32_t jobs, std::span<const uint8_t>) {
    const std::optional<TrainingFile> records = read_training_file(file);
    if (!records)
      throw std::runtime_error(file.string() + ": could not be read for training, so " +
                               bank_file.string() + " was not written");
    const std::span<const uint8_t> contents = contents_of(*records);
    const TrainingIdentity training = identify_training_bytes(contents);
    train(bank, after_each, file, jobs, contents);
    try {
      write_bank_file(bank_file, save_bank(bank, training, random_state()));
      std::fprintf(stderr, "cnn-demo: saved the trained networks to %s\n",
                   printable_text(bank_file.string()).c_str());
    } catch (const std::runtime_error& failure) {
      app.failure = std::string("cannot save the trained networks: ") + failure.what();
      std::fprintf(stderr, "cnn-demo: %s\n", printable_text(app.failure).c_str());
    }
  };
}
