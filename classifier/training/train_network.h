// One network of the bank trained from the training file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "classifier/training/progress.h"
#include "dataset/training_file.h"
#include "net/layer.h"

// Reads the file, builds the network for a 32 × 32 × 3 input, trains it on its samples with
// its reports to `watch` and their progress lines to `progress` (standard output, flushed,
// unless told otherwise), and releases the file.
void train_network(Network& network, int32_t index,
                   const std::filesystem::path& file = TRAINING_FILE,
                   const ProgressWatch& watch = {}, const ProgressSink& progress = print_progress);

// The same on a training file's bytes already in memory (empty: no samples), as the
// schedule trains each network from its one reading of the file.
void train_network_on(Network& network, int32_t index, std::span<const uint8_t> file,
                      const ProgressWatch& watch = {}, const ProgressSink& progress = print_progress);
