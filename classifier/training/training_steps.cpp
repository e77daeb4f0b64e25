#include "classifier/training/training_steps.h"

#include <fstream>
#include <vector>

#include "classifier/bank.h"
#include "classifier/training/run_training.h"
#include "dataset/training_file.h"

// The smallest whole number of passes p with p × samples ≥ 100,000.
int64_t training_steps(int64_t samples) {
  if (samples == 0) return 0;
  const int64_t passes = (MIN_TRAINING_STEPS + samples - 1) / samples;
  return passes * samples;
}

// Trailing bytes make no record; a coarse label over 19 counts for the coarse network only.
std::array<int64_t, NETWORK_COUNT> network_samples(const uint8_t* bytes, int64_t length) {
  std::array<int64_t, NETWORK_COUNT> samples{};
  const int64_t records = length / RECORD_BYTES;
  for (int64_t r = 0; r < records; ++r) {
    const int32_t coarse = bytes[r * RECORD_BYTES];
    if (coarse < COARSE_CLASSES) ++samples[coarse];
  }
  samples[COARSE_NETWORK] = records;
  return samples;
}

// Read a block of whole records at a time, so counting needs no copy of the whole file.
std::array<int64_t, NETWORK_COUNT> network_samples(const std::filesystem::path& file) {
  std::array<int64_t, NETWORK_COUNT> samples{};
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return samples;
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> block(static_cast<std::size_t>(RECORD_BYTES) * 1024);
  while (in) {
    in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
    const std::array<int64_t, NETWORK_COUNT> counts = network_samples(block.data(), in.gcount());
    for (int32_t index = 0; index < NETWORK_COUNT; ++index) samples[index] += counts[index];
  }
  return samples;
}

std::array<int64_t, NETWORK_COUNT> schedule_steps(const std::array<int64_t, NETWORK_COUNT>& samples) {
  std::array<int64_t, NETWORK_COUNT> steps{};
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) steps[index] = training_steps(samples[index]);
  return steps;
}
