#include "app/bank_option.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "classifier/bank_store.h"
#include "io/atomic_file.h"
#include "io/printable_text.h"
#include "net/random.h"

namespace fs = std::filesystem;

// Everything that can fail is checked here, before the window opens: the bank is decoded
// now and only installed on the first tick, where training would have run.
void prepare_bank_option(App& app, const fs::path& bank_file) {
  std::error_code error;
  if (fs::exists(bank_file, error)) {
    auto saved = std::make_shared<const SavedBank>(read_bank_file(bank_file));
    check_trained_on(*saved, bank_file, identify_training_file(app.file), app.file);
    // The same messages to the handler as training sends, without progress lines.
    app.train = [saved](NetworkBank& bank, const std::function<void(int32_t)>& after_each,
                        const fs::path&, int32_t) {
      restore_bank(*saved, bank);
      for (int32_t index = 0; index < NETWORK_COUNT; ++index) after_each(index);
    };
    return;
  }
  check_not_input(app.file, bank_file);
  check_output_file(bank_file);
  const TrainingIdentity training = identify_training_file(app.file);
  app.train = [&app, bank_file, training, train = app.train](
                  NetworkBank& bank, const std::function<void(int32_t)>& after_each,
                  const fs::path& file, int32_t jobs) {
    train(bank, after_each, file, jobs);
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
