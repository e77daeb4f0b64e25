// A network's samples as records of the training file in memory: the picture bytes stay in
// the file's one buffer, and a sample becomes floats only as its step starts. The file is
// read once for the whole schedule, and each network holds a list of record numbers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "net/tensor.h"

struct RecordSamples {
  const uint8_t* bytes = nullptr;  // the file's records back to back; owned by the caller
  std::vector<int64_t> records;    // the records the network takes, in file order
  int32_t target_length = 0;       // network_outputs of the network
  int32_t label_offset = 0;        // the label's byte: 0 the coarse class, 1 the fine position
};

// Whether network `index` takes the whole record at `record`: the coarse network every
// one, fine network c those of coarse class c.
bool takes_record(int32_t index, const uint8_t* record);

// The samples of network `index` (as load_samples takes them) in the whole records of
// `file`, the bytes of a training file, which must outlive the result.
RecordSamples record_samples(int32_t index, std::span<const uint8_t> file);

// The numbers of the whole records of `file` that network `index` takes, in file order, read
// a block at a time: record_samples' list without holding the file. Those records back to
// back are a training file on which record_samples gives network `index` the same samples.
// Empty when the file cannot be read.
std::vector<int64_t> network_record_numbers(int32_t index, const std::filesystem::path& file);

inline int64_t sample_count(const RecordSamples& samples) {
  return static_cast<int64_t>(samples.records.size());
}

// Sample k into `input` (a picture's shape) and `target` (target_length × 1 × 1), with the
// bits load_samples gives it: byte / 255 in single precision, and a one-hot target on the label.
void fill_sample(const RecordSamples& samples, int64_t k, Tensor& input, Tensor& target);
