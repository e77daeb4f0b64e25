// The whole bank trained, by one job or several, with the output one job gives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "classifier/bank.h"
#include "classifier/training/progress.h"
#include "dataset/training_file.h"

// Trains networks 0 to 20, calling `after_each` with the index of each network as it is
// done. With one job this is train_network for 0, 1, ... 20 in turn. With more, every
// network is built first, in index order, so every weight is the same, then up to `jobs`
// train at once; progress lines and `after_each` still come in network order, byte for
// byte what one job gives. `watch` hears every network's reports as they are made, on the
// thread that trains it (whether its lines go out at once or wait for their turn). The lines
// go to `progress`, standard output unless told otherwise: one or more whole lines a call,
// every line of a network after `after_each` of the one before and before its own.
void train_schedule(NetworkBank& bank, const std::function<void(int32_t index)>& after_each,
                    const std::filesystem::path& file = TRAINING_FILE, int32_t jobs = 1,
                    const ProgressWatch& watch = {}, const ProgressSink& progress = print_progress);

// The same on the bytes of the training file already in memory, which every network takes
// its samples from: the schedule's one copy of them.
void train_schedule_on(NetworkBank& bank, const std::function<void(int32_t index)>& after_each,
                       std::span<const uint8_t> file, int32_t jobs = 1,
                       const ProgressWatch& watch = {}, const ProgressSink& progress = print_progress);
