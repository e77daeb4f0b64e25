#include <cstdio>

#include "classifier/bank.h"
#include "classifier/training_steps.h"
#include "net/picture_shape.h"

// fwrite then fflush: the line reaches the pipe or terminal before the next step begins.
void print_progress(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void train_network(Network& network, int32_t index, const std::filesystem::path& file,
                   const StepWatch& watch, const ProgressSink& progress) {
  const std::optional<TrainingFile> records = read_training_file(file);
  train_network_on(network, index, records ? contents_of(*records) : std::span<const uint8_t>(),
                   watch, progress);
}

// Every sample is a 32 × 32 × 3 picture, so the network is built for that shape whether or
// not there are samples: an empty list still draws this network's weights and leaves later
// networks' draws in place.
void train_network_on(Network& network, int32_t index, std::span<const uint8_t> file,
                      const StepWatch& watch, const ProgressSink& progress) {
  const RecordSamples samples = record_samples(index, file);
  build_network(network, index, PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
  run_training(network, samples, watched_progress(progress, index, watch));
  if (watch) watch(index, training_steps(sample_count(samples)), true);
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
