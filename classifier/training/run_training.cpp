#include "classifier/training/run_training.h"

#include "dataset/record_samples.h"
#include "net/train.h"

namespace {

// Whole passes over samples 0 .. count − 1 in order until at least 100,000 steps are done;
// the limit is tested only between passes. Every 1,000th step reports the mean error since
// the first step: the single-precision error sum over the step count as a float. The
// network keeps its step count and the mean of its last report. `step(k)` trains on
// sample k.
template <class Step>
void run_passes(Network& network, int32_t index, int64_t count, const Step& step,
                const ProgressWatch& watch) {
  const auto report = [&watch](const ProgressReport& figures) {
    if (watch) watch(figures);
  };
  if (count == 0) {  // passes over nothing would never reach the limit
    report({index, 0, 0.0f, true});
    return;
  }
  int32_t step_count = 0;
  float error_sum = 0.0f;
  do {
    for (int64_t k = 0; k < count; ++k) {
      const float error = step(k);
      step_count = step_count + 1;
      error_sum = error_sum + error;
      if (step_count % STEPS_PER_PROGRESS_LINE == 0) {
        const float mean = error_sum / static_cast<float>(step_count);
        network.last_error = mean;
        report({index, step_count, mean, false});
      }
    }
  } while (step_count < MIN_TRAINING_STEPS);
  network.steps_taken = step_count;
  report({index, step_count, network.last_error, true});
}

}  // namespace

void run_training(Network& network, int32_t index, const std::vector<Sample>& samples,
                  const ProgressWatch& watch) {
  const auto step = [&](int64_t k) {
    return train_sample(network, samples[k].input, samples[k].target);
  };
  run_passes(network, index, static_cast<int64_t>(samples.size()), step, watch);
}

// One input and one target, refilled from the record as each step starts.
void run_training(Network& network, int32_t index, const RecordSamples& samples,
                  const ProgressWatch& watch) {
  Sample sample = make_sample(samples.target_length);
  const auto step = [&](int64_t k) {
    fill_sample(samples, k, sample.input, sample.target);
    return train_sample(network, sample.input, sample.target);
  };
  run_passes(network, index, sample_count(samples), step, watch);
}
