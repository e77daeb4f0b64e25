#include <new>
#include <stdexcept>
#include <string>

#include "dataset/training_file.h"

namespace {

// The records network `index` takes from `file`.
int64_t records_taken(int32_t index, const TrainingFile& file) {
  if (index == COARSE_CLASSES) return record_count(file);
  int64_t taken = 0;
  for (int64_t r = 0; r < record_count(file); ++r) taken += file.bytes[r * RECORD_BYTES] == index;
  return taken;
}

std::runtime_error samples_out_of_memory(int32_t index, const TrainingFile& file,
                                         const std::filesystem::path& path) {
  const int32_t target_length = index == COARSE_CLASSES ? COARSE_CLASSES : FINE_PER_COARSE;
  const int64_t count = records_taken(index, file);
  const int64_t bytes = count * (3 * PLANE_BYTES + target_length) * int64_t{sizeof(float)};
  return std::runtime_error(path.string() + ": the " + std::to_string(count) +
                            " samples of network " + std::to_string(index) + " need " +
                            std::to_string(bytes) + " bytes of memory, more than the system gives");
}

// One sample from the record at `record`: input(x, y, z) = plane z byte y × 32 + x / 255,
// planes red, green, blue; target one-hot on `label`, all zero when label ≥ length.
Sample make_record_sample(const uint8_t* record, int32_t target_length, int32_t label) {
  Sample sample = make_sample(target_length);
  const int64_t plane_offsets[3] = {RED_OFFSET, GREEN_OFFSET, BLUE_OFFSET};
  for (int32_t z = 0; z < 3; ++z) {
    const uint8_t* plane = record + plane_offsets[z];
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x)
        at(sample.input, x, y, z) = static_cast<float>(plane[y * 32 + x]) / 255.0f;
  }
  for (int32_t k = 0; k < target_length; ++k) sample.target.data[k] = k == label ? 1.0f : 0.0f;
  return sample;
}

}  // namespace

// Index 20, one past the last coarse class, is the coarse network: it takes every record,
// one-hot on the coarse label over 20 entries. Index c < 20 takes the records of coarse
// class c, one-hot on the fine position over 5 entries.
std::vector<Sample> load_samples(int32_t index, const std::filesystem::path& path) {
  std::vector<Sample> samples;
  const std::optional<TrainingFile> file = read_training_file(path);
  if (!file) return samples;
  const bool every_record = index == COARSE_CLASSES;
  const int32_t target_length = every_record ? COARSE_CLASSES : FINE_PER_COARSE;
  const int64_t count = record_count(*file);
  try {
    for (int64_t r = 0; r < count; ++r) {
      const uint8_t* record = file->bytes.data() + r * RECORD_BYTES;
      const int32_t coarse = record[0];
      const int32_t fine = record[1];
      if (every_record)
        samples.push_back(make_record_sample(record, target_length, coarse));
      else if (coarse == index)
        samples.push_back(make_record_sample(record, target_length, fine));
    }
  } catch (const std::bad_alloc&) {
    samples = {};
    throw samples_out_of_memory(index, *file, path);
  }
  return samples;
}
