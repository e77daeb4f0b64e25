/*
 * Reads the whole training file, lets record_samples pick the network's records, and turns each
 * into its own input and target tensors. Running out of memory during that work is reported as an
 * error that states the size needed; an unreadable file gives an empty list instead.
 */
#include "dataset/load_samples.h"

#include <new>
#include <stdexcept>
#include <string>

#include "dataset/record_samples.h"
#include "dataset/training_file.h"

namespace {

// The records network `index` takes from `file`.
int64_t records_taken(int32_t index, const TrainingFile& file) {
  if (index == COARSE_CLASSES) return record_count(file);
  int64_t taken = 0;
  // Adds 1 for each record whose coarse byte equals the index.
  for (int64_t r = 0; r < record_count(file); ++r) taken += file.bytes[r * RECORD_BYTES] == index;
  return taken;
}

std::runtime_error samples_out_of_memory(int32_t index, const TrainingFile& file,
                                         const std::filesystem::path& path) {
  const int32_t target_length = index == COARSE_CLASSES ? COARSE_CLASSES : FINE_PER_COARSE;
  const int64_t count = records_taken(index, file);
  // Counts the tensors' values alone, in 64 bits: a coarse sample has 3 × 1,024 + 20 = 3,092
  // floats, or 12,368 bytes.
  const int64_t bytes = count * (3 * PLANE_BYTES + target_length) * int64_t{sizeof(float)};
  return std::runtime_error(path.string() + ": the " + std::to_string(count) +
                            " samples of network " + std::to_string(index) + " need " +
                            std::to_string(bytes) + " bytes of memory, more than the system gives");
}

}  // namespace

// The record samples made into floats, each as its training step would make it.
std::vector<Sample> load_samples(int32_t index, const std::filesystem::path& path) {
  std::vector<Sample> samples;
  const std::optional<TrainingFile> file = read_training_file(path);
  if (!file) return samples;
  try {
    // Holds a pointer into the file's buffer, not a copy, so the file must stay alive until the
    // loop ends.
    const RecordSamples records = record_samples(index, contents_of(*file));
    for (int64_t k = 0; k < sample_count(records); ++k) {
      Sample sample = make_sample(records.target_length);
      fill_sample(records, k, sample.input, sample.target);
      samples.push_back(std::move(sample));
    }
  } catch (const std::bad_alloc&) {
    // Drops the samples made so far before the message is built, since its strings need memory
    // too.
    samples = {};
    throw samples_out_of_memory(index, *file, path);
  }
  return samples;
}
