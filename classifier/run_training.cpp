#include <cstdio>

#include "classifier/bank.h"
#include "net/train.h"

// Whole passes over the samples in list order until at least 100,000 steps are done; the
// limit is tested only between passes. Every 1,000th step reports the mean error since the
// first step: the single-precision error sum over the step count as a float. The network
// keeps its step count and the mean of its last line.
void run_training(Network& network, const std::vector<Sample>& samples,
                  const ProgressSink& progress) {
  if (samples.empty()) return;  // passes over nothing would never reach the limit
  int32_t step_count = 0;
  float error_sum = 0.0f;
  do {
    for (const Sample& sample : samples) {
      const float error = train_sample(network, sample.input, sample.target);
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
