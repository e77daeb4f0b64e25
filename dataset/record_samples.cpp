#include "dataset/record_samples.h"

#include <array>
#include <fstream>

#include "dataset/labels.h"
#include "dataset/training_file.h"
#include "net/picture_shape.h"

namespace {

// static_cast<float>(b) / 255.0f for every byte b, each computed by that very expression.
const std::array<float, 256>& byte_values() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> values{};
    for (int32_t b = 0; b < 256; ++b) values[b] = static_cast<float>(b) / 255.0f;
    return values;
  }();
  return table;
}

}  // namespace

// The coarse network takes every whole record, labelled by its coarse class; network
// c < COARSE_NETWORK the records of coarse class c, labelled by their fine position.
bool takes_record(int32_t index, const uint8_t* record) {
  return index == COARSE_NETWORK || record[0] == index;
}

RecordSamples record_samples(int32_t index, std::span<const uint8_t> file) {
  RecordSamples samples;
  const bool every_record = index == COARSE_NETWORK;
  samples.target_length = network_outputs(index);
  samples.label_offset = every_record ? 0 : 1;
  samples.bytes = file.data();
  const int64_t count = static_cast<int64_t>(file.size()) / RECORD_BYTES;
  for (int64_t r = 0; r < count; ++r)
    if (takes_record(index, samples.bytes + r * RECORD_BYTES)) samples.records.push_back(r);
  return samples;
}

// input(x, y, z) = byte y × PICTURE_SIDE + x of plane z (red, green, blue), so the input's
// storage order is the planes' own; a label at or past target_length makes an all-zero target.
void fill_sample(const RecordSamples& samples, int64_t k, Tensor& input, Tensor& target) {
  const uint8_t* record = samples.bytes + samples.records[k] * RECORD_BYTES;
  const std::array<float, 256>& value = byte_values();
  const uint8_t* picture = record + RED_OFFSET;
  for (int64_t e = 0; e < PICTURE_DEPTH * PLANE_BYTES; ++e) input.data[e] = value[picture[e]];
  const int32_t label = record[samples.label_offset];
  for (int32_t n = 0; n < samples.target_length; ++n) target.data[n] = n == label ? 1.0f : 0.0f;
}

// Blocks of whole records, so trailing bytes short of a record are never taken.
std::vector<int64_t> network_record_numbers(int32_t index, const std::filesystem::path& file) {
  std::vector<int64_t> numbers;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return numbers;
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> block(static_cast<std::size_t>(RECORD_BYTES) * 256);
  int64_t first = 0;
  while (in) {
    in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
    const int64_t records = in.gcount() / RECORD_BYTES;
    for (int64_t r = 0; r < records; ++r)
      if (takes_record(index, block.data() + r * RECORD_BYTES)) numbers.push_back(first + r);
    first += records;
  }
  return numbers;
}
