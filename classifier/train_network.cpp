#include <cstdio>

#include "classifier/bank.h"
#include "classifier/training_steps.h"
#include "dataset/canvas.h"

// fwrite then fflush: the line reaches the pipe or terminal before the next step begins.
void print_progress(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// Builds for the first sample's input shape, or 32 × 32 × 3 when there is none, so an
// empty list still draws this network's weights and leaves later networks' draws in
// place; then trains, and releases the samples on return.
void train_network(Network& network, int32_t index, const std::filesystem::path& file,
                   const StepWatch& watch) {
  const std::vector<Sample> samples = load_samples(index, file);
  if (samples.empty()) {
    build_network(network, index, CANVAS_SIDE, CANVAS_SIDE, 3);
  } else {
    const Tensor& first = samples.front().input;
    build_network(network, index, first.width, first.height, first.depth);
  }
  run_training(network, samples, watched_progress(print_progress, index, watch));
  if (watch) watch(index, training_steps(static_cast<int64_t>(samples.size())), true);
}

// The line count is the step count over 1,000: lines come every 1,000th step.
ProgressSink watched_progress(const ProgressSink& out, int32_t index, const StepWatch& watch) {
  if (!watch) return out;
  return [out, index, watch, lines = int64_t{0}](std::string_view line) mutable {
    out(line);
    lines += 1;
    watch(index, lines * STEPS_PER_PROGRESS_LINE, false);
  };
}
