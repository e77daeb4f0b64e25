#include "classifier/run_training.h"

#include <cstdio>

#include "dataset/record_samples.h"
#include "net/train.h"

namespace {

// Whole passes over samples 0 .. count − 1 in order until at least 100,000 steps are done;
// the limit is tested only between passes. Every 1,000th step reports the mean error since
// the first step: the single-precision error sum over the step count as a float. The
// network keeps its step count and the mean of its last line. `step(k)` trains on sample k.
template <class Step>
void run_passes(Network& network, int64_t count, const Step& step, const ProgressSink& progress) {
  if (count == 0) return;  // passes over nothing would never reach the limit
  int32_t step_count = 0;
  float error_sum = 0.0f;
  do {
    for (int64_t k = 0; k < count; ++k) {
      const float error = step(k);
      step_count = step_count + 1;
      error_sum = error_sum + error;
      if (step_count % STEPS_PER_PROGRESS_LINE == 0) {
        const float mean = error_sum / static_cast<float>(step_count);
        char line[64];
        const int length = std::snprintf(line, sizeof line, "case %d err=%f\n", step_count,
                                         static_cast<double>(mean));
        network.last_error = mean;
        progress(std::string_view(line, static_cast<std::size_t>(length)));
      }
    }
  } while (step_count < MIN_TRAINING_STEPS);
  network.steps_taken = step_count;
}

}  // namespace

void run_training(Network& network, const std::vector<Sample>& samples,
                  const ProgressSink& progress) {
  const auto step = [&](int64_t k) {
    return train_sample(network, samples[k].input, samples[k].target);
  };
  run_passes(network, static_cast<int64_t>(samples.size()), step, progress);
}

// One input and one target, refilled from the record as each step starts.
void run_training(Network& network, const RecordSamples& samples, const ProgressSink& progress) {
  Sample sample = make_sample(samples.target_length);
  const auto step = [&](int64_t k) {
    fill_sample(samples, k, sample.input, sample.target);
    return train_sample(network, sample.input, sample.target);
  };
  run_passes(network, sample_count(samples), step, progress);
}
