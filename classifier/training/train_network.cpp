#include "classifier/training/train_network.h"

#include "classifier/build_network.h"
#include "classifier/training/run_training.h"
#include "dataset/record_samples.h"
#include "dataset/training_file.h"
#include "net/picture_shape.h"

void train_network(Network& network, int32_t index, const std::filesystem::path& file,
                   const ProgressWatch& watch, const ProgressSink& progress) {
  const std::optional<TrainingFile> records = read_training_file(file);
  train_network_on(network, index, records ? contents_of(*records) : std::span<const uint8_t>(),
                   watch, progress);
}

// Every sample is a 32 × 32 × 3 picture, so the network is built for that shape whether or
// not there are samples: an empty list still draws this network's weights and leaves later
// networks' draws in place.
void train_network_on(Network& network, int32_t index, std::span<const uint8_t> file,
                      const ProgressWatch& watch, const ProgressSink& progress) {
  const RecordSamples samples = record_samples(index, file);
  build_network(network, index, PICTURE_SIDE, PICTURE_SIDE, PICTURE_DEPTH);
  run_training(network, index, samples, with_progress_lines(watch, progress));
}
