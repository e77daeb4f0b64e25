#include "classifier/training/run_training.h"

#include "classifier/classify.h"
#include "dataset/record_samples.h"
#include "net/train.h"

namespace {

// What one step gives its reports: its error, and whether its forward pass, before the
// update, named the sample's class (the first target entry above 0.5).
struct StepFigures {
  float error = 0.0f;
  bool right = false;
};

// train_sample, with the outputs the step's forward pass left in the last layer (the
// backward pass and the update leave them alone) read as a classifier stage reads them.
StepFigures train_step(Network& network, const Tensor& input, const Tensor& target) {
  StepFigures figures;
  figures.error = train_sample(network, input, target);
  const Tensor& output = network.layers.back()->output;
  const int32_t count = static_cast<int32_t>(element_count(target));
  int32_t truth = 0;
  while (truth < count && !(target.data[truth] > 0.5f)) ++truth;
  figures.right = truth < count && named_class(output.data.get(), count) == truth;
  return figures;
}

// Whole passes over samples 0 .. count − 1 in order until at least 100,000 steps are done;
// the limit is tested only between passes. Every 1,000th step reports the mean error since
// the first step (the single-precision error sum over the step count as a float) and the
// figures of those 1,000 steps alone. The network keeps its step count and the mean of its
// last report. `step(k)` trains on sample k.
template <class Step>
void run_passes(Network& network, int32_t index, int64_t count, const Step& step,
                const ProgressWatch& watch) {
  const auto report = [&watch](const ProgressReport& figures) {
    if (watch) watch(figures);
  };
  if (count == 0) {  // passes over nothing would never reach the limit
    report({index, 0, 0.0f, true, 0.0f, 0});
    return;
  }
  int32_t step_count = 0;
  float error_sum = 0.0f;
  float recent_sum = 0.0f;  // since the last report
  int32_t recent_right = 0;
  ProgressReport last{};
  do {
    for (int64_t k = 0; k < count; ++k) {
      const StepFigures figures = step(k);
      step_count = step_count + 1;
      error_sum = error_sum + figures.error;
      recent_sum = recent_sum + figures.error;
      recent_right += figures.right ? 1 : 0;
      if (step_count % STEPS_PER_PROGRESS_LINE == 0) {
        const float mean = error_sum / static_cast<float>(step_count);
        network.last_error = mean;
        last = {index, step_count, mean, false,
                recent_sum / static_cast<float>(STEPS_PER_PROGRESS_LINE), recent_right};
        report(last);
        recent_sum = 0.0f;
        recent_right = 0;
      }
    }
  } while (step_count < MIN_TRAINING_STEPS);
  network.steps_taken = step_count;
  report({index, step_count, network.last_error, true, last.recent_error, last.recent_right});
}

}  // namespace

void run_training(Network& network, int32_t index, const std::vector<Sample>& samples,
                  const ProgressWatch& watch) {
  const auto step = [&](int64_t k) {
    return train_step(network, samples[k].input, samples[k].target);
  };
  run_passes(network, index, static_cast<int64_t>(samples.size()), step, watch);
}

// One input and one target, refilled from the record as each step starts.
void run_training(Network& network, int32_t index, const RecordSamples& samples,
                  const ProgressWatch& watch) {
  Sample sample = make_sample(samples.target_length);
  const auto step = [&](int64_t k) {
    fill_sample(samples, k, sample.input, sample.target);
    return train_step(network, sample.input, sample.target);
  };
  run_passes(network, index, sample_count(samples), step, watch);
}
