#include <cstdio>

#include "classifier/bank.h"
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
                   const ProgressSink& progress) {
  const std::vector<Sample> samples = load_samples(index, file);
  if (samples.empty()) {
    build_network(network, index, CANVAS_SIDE, CANVAS_SIDE, 3);
  } else {
    const Tensor& first = samples.front().input;
    build_network(network, index, first.width, first.height, first.depth);
  }
  run_training(network, samples, progress);
}
