#include "app/training_file_notes.h"

#include <cstdio>
#include <string>

#include "dataset/training_file.h"
#include "dataset/training_file_warning.h"
#include "io/printable_text.h"

namespace {

// Training on a file it cannot use still runs, on nothing, so the reason is said up front.
void warn_when_training_file_unusable(const std::filesystem::path& file) {
  const std::string problem = training_file_problem(file);
  if (problem.empty()) return;
  if (problem == "does not exist") {
    // The name is relative to where the program started, so the folder is named too.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(file, error).parent_path();
    std::fprintf(stderr,
                 "cnn-demo: no training file %s here (looked in %s): the networks will learn "
                 "nothing. Make one with \"cnn-data convert train.bin %s\" from the CIFAR-100 "
                 "binary training file, or \"cnn-data synth %s\"\n",
                 printable_text(file.string()).c_str(), printable_text(folder.string()).c_str(),
                 printable_text(file.string()).c_str(), printable_text(file.string()).c_str());
    return;
  }
  std::fprintf(stderr, "cnn-demo: the training file %s %s: the networks will learn nothing\n",
               printable_text(file.string()).c_str(), problem.c_str());
}

// A file that can be read may still be a picture, unconverted, or hold labels out of
// range; training runs on it all the same, so this is said before the long wait.
void warn_when_training_file_suspect(const std::filesystem::path& file) {
  const std::string warning = training_file_warning(file);
  if (!warning.empty()) std::fprintf(stderr, "cnn-demo: warning: %s\n", warning.c_str());
}

}  // namespace

void warn_about_training_file(const std::filesystem::path& file, const std::filesystem::path& bank) {
  warn_when_training_file_unusable(file);
  std::error_code error;
  if (bank.empty() || !std::filesystem::exists(bank, error)) warn_when_training_file_suspect(file);
}
