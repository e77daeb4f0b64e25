// One network's training inside a web worker (web/train-worker.js), on only the records it
// trains on, which the page picks out of the training file by the module's own numbering.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "app/web_page.h"
#include "classifier/build_network.h"
#include "classifier/training/run_training.h"
#include "dataset/record_samples.h"
#include "net/random.h"

namespace {

EM_JS(void, js_progress, (int32_t step, float error, float recent_error, int32_t recent_right),
      { Module.progress(step, error, recent_error, recent_right); });

NetworkBank worker_bank;
std::vector<double> record_numbers;   // of one network's records, for its worker
std::vector<uint8_t> worker_records;  // in a worker: its network's records

}  // namespace

extern "C" {

// The numbers of the records network `index` trains on, in file order (web_record_count
// of them): the page hands that network's worker those records alone, not the whole file.
EMSCRIPTEN_KEEPALIVE const double* web_network_records(int32_t index) {
  const std::vector<int64_t> numbers = network_record_numbers(index, TRAINING_FILE);
  record_numbers.assign(numbers.begin(), numbers.end());
  return record_numbers.data();
}

EMSCRIPTEN_KEEPALIVE int32_t web_record_count() { return static_cast<int32_t>(record_numbers.size()); }

// In a worker: where the page copies the `size` bytes of the records its network trains on.
EMSCRIPTEN_KEEPALIVE uint8_t* web_worker_records(int32_t size) {
  worker_records.assign(static_cast<std::size_t>(size), 0);
  return worker_records.data();
}

// In a worker: builds every network in index order, as the native schedule with several jobs
// does, then trains network `index` on its records (web_worker_records; record_samples takes
// every one of them, in order), telling the page of each report but the last
// (Module.progress(step, error, recentError, recentRight)); returns the bank file of all of them, this one trained
// (web_bank_size bytes). The bank names no training file: the page's module, which holds
// the file, gathers the workers' banks.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_train_network(int32_t index) {
  build_bank(worker_bank);
  {
    // The records stay bytes: each step makes its one sample from its record, as natively.
    const RecordSamples samples = record_samples(index, worker_records);
    run_training(worker_bank[index], index, samples, [](const ProgressReport& report) {
      if (!report.done) js_progress(report.step, report.error, report.recent_error, report.recent_right);
    });
  }
  worker_records = {};
  return hand_out_bank_file(encode_bank(save_bank(worker_bank, TrainingIdentity{}, random_state())));
}

}  // extern "C"
