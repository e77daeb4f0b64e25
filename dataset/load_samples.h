// The samples of one network read from the training file, as a list of tensors.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "dataset/training_file.h"
#include "net/tensor.h"

// The samples of network `index` in file order: every record for the coarse network (20),
// with a 20-entry one-hot target on the coarse label; the records of coarse class `index`
// otherwise, one-hot on the fine position. Empty when the file cannot be read; throws
// std::runtime_error naming the file and the size when the samples do not fit in memory.
std::vector<Sample> load_samples(int32_t index, const std::filesystem::path& path = TRAINING_FILE);
