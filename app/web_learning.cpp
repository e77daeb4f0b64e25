// What the page shows of learning beside the curves of the progress lines: how many samples
// each network has in the training file (a network has seen every one once at the end of
// its first pass), and each network's accuracy on a test file as soon as its worker returns
// it, one piece of the file at a time (classifier/network_score.h).
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/web_page.h"
#include "classifier/bank_file.h"
#include "classifier/network_score.h"
#include "classifier/training/training_steps.h"
#include "dataset/training_file.h"
#include "dataset/training_file_warning.h"
#include "net/random.h"

namespace {

std::array<double, NETWORK_COUNT> samples_figures{};
std::vector<uint8_t> held_out_records;  // the test file
std::vector<uint8_t> held_out_bank;     // one worker's bank file
NetworkBank scored_bank;                // network `scored` of it, restored
int32_t scored = -1;
std::string held_out_problem;
std::array<double, 2> score_figures{};

}  // namespace

extern "C" {

// The samples of networks 0..20 in the training file, NETWORK_COUNT numbers.
EMSCRIPTEN_KEEPALIVE const double* web_network_samples() {
  const std::array<int64_t, NETWORK_COUNT> samples = network_samples(TRAINING_FILE);
  for (int32_t index = 0; index < NETWORK_COUNT; ++index)
    samples_figures[index] = static_cast<double>(samples[index]);
  return samples_figures.data();
}

// Where the page copies a test file of `size` bytes, to score each network on as it is
// trained.
EMSCRIPTEN_KEEPALIVE uint8_t* web_held_out_file(int32_t size) {
  held_out_records.assign(static_cast<std::size_t>(size), 0);
  return held_out_records.data();
}

// The test file's records; −1 when it has warnings (evaluate refuses such a file too).
EMSCRIPTEN_KEEPALIVE double web_held_out_records() {
  if (!training_file_warnings("", held_out_records).empty()) return -1;
  return static_cast<double>(held_out_records.size() / RECORD_BYTES);
}

// Where the page copies the `size` bytes of the bank a worker returned.
EMSCRIPTEN_KEEPALIVE uint8_t* web_held_out_bank(int32_t size) {
  held_out_bank.assign(static_cast<std::size_t>(size), 0);
  return held_out_bank.data();
}

// Takes network `index` out of that bank for web_held_out_score. Returns an empty text, or
// why not. Restoring draws every network's initial weights and sets the generator; the
// generator is put back, so a Tab after this draws what it would have drawn.
EMSCRIPTEN_KEEPALIVE const char* web_held_out_network(int32_t index) {
  held_out_problem.clear();
  BankDecoding decoding = decode_bank(held_out_bank);
  held_out_bank = {};
  scored = -1;
  if (!decoding.bank) {
    held_out_problem = "a worker returned no bank: " + decoding.error;
    return held_out_problem.c_str();
  }
  const uint32_t state = random_state();
  scored_bank = {};
  restore_bank(*decoding.bank, scored_bank);
  set_random_state(state);
  scored = index;
  return held_out_problem.c_str();
}

// Network web_held_out_network took, on records `first` .. `first` + `count` − 1 of the test
// file: two numbers, the pictures of them it tells apart and how many of those it named right.
// A range past the file's end is cut at it; without a network taken, nothing is scored.
EMSCRIPTEN_KEEPALIVE const double* web_held_out_score(double first, double count) {
  NetworkScore score;
  const int64_t records = static_cast<int64_t>(held_out_records.size() / RECORD_BYTES);
  const int64_t from = std::clamp(static_cast<int64_t>(first), int64_t{0}, records);
  const int64_t taken = std::clamp(static_cast<int64_t>(count), int64_t{0}, records - from);
  if (scored >= 0) score_network(scored_bank[scored], scored, held_out_records, from, taken, score);
  score_figures = {static_cast<double>(score.pictures), static_cast<double>(score.right)};
  return score_figures.data();
}

}  // extern "C"
