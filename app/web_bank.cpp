// The page's bank files: one the visitor chose, installed instead of training as cnn-demo
// --bank installs it, and the trained bank as cnn-data train writes it.
#include <emscripten.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/web_page.h"
#include "classifier/bank_store.h"

namespace {

std::vector<uint8_t> loaded_bank;  // a bank file the visitor chose
std::vector<uint8_t> handed_bank;  // the last one made for the page
std::string problem;

}  // namespace

const uint8_t* hand_out_bank_file(std::vector<uint8_t> file) {
  handed_bank = std::move(file);
  return handed_bank.data();
}

extern "C" {

// Where the page copies a bank file of `size` bytes the user chose.
EMSCRIPTEN_KEEPALIVE uint8_t* web_loaded_bank(int32_t size) {
  loaded_bank.resize(static_cast<std::size_t>(size));
  return loaded_bank.data();
}

// Instead of training, as cnn-demo --bank: the loaded bank, checked whole and against the
// training file, is installed at the first tick. Returns an empty text, or why it was refused.
EMSCRIPTEN_KEEPALIVE const char* web_start_from_bank() {
  problem.clear();
  BankDecoding decoding = decode_bank(loaded_bank);
  loaded_bank = {};
  try {
    if (!decoding.bank) throw std::runtime_error("the bank file is not usable: " + decoding.error);
    check_trained_on(*decoding.bank, "the bank file", identify_training_file(TRAINING_FILE),
                     "the training file");
    install_at_first_tick(std::move(*decoding.bank));
  } catch (const std::runtime_error& error) {
    problem = error.what();
  }
  return problem.c_str();
}

// The trained bank as a bank file, as cnn-data train writes it (the generator as training
// left it, whatever Tab drew since); web_bank_size bytes.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_bank_file() {
  return hand_out_bank_file(encode_bank(save_bank(
      page_app().bank, identify_training_file(TRAINING_FILE), trained_random_state())));
}

// Bytes of the last bank file web_bank_file or web_train_network made.
EMSCRIPTEN_KEEPALIVE int32_t web_bank_size() { return static_cast<int32_t>(handed_bank.size()); }

}  // extern "C"
