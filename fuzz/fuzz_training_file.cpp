// The program's reading of data/train.bin: the reader, the warning's check, the samples of
// a network and the random picture, on any bytes as the file.
#include <cstring>

#include "dataset/load_samples.h"
#include "dataset/random_picture.h"
#include "dataset/training_file.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::filesystem::path file = write_scratch("train.bin", data, size);
  const std::optional<TrainingFile> read = read_training_file(file);
  if (!read) property_failed("a regular file was not read");
  if (read->length != static_cast<int64_t>(size) || read->bytes.back() != 0 ||
      (size != 0 && std::memcmp(read->bytes.data(), data, size) != 0))
    property_failed("the bytes read are not the file's");
  const bool usable = training_file_problem(file).empty();
  if (usable != (record_count(*read) > 0)) property_failed("the warning disagrees with the read");

  // Network 20 takes every record; the first byte picks a fine network too.
  const int32_t fine_network = size == 0 ? 0 : data[0] % COARSE_CLASSES;
  if (load_samples(COARSE_CLASSES, file).size() != static_cast<std::size_t>(record_count(*read)))
    property_failed("the coarse network did not take every record");
  for (const Sample& sample : load_samples(fine_network, file))
    if (sample.target.width != FINE_PER_COARSE) property_failed("a fine target of another length");
  Canvas canvas{};
  show_random_picture(canvas, file);
  return 0;
}
