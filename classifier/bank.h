// The 21 networks: 0..19 tell apart the 5 fine classes of coarse class 0..19, 20 tells
// apart the 20 coarse classes. Every network: conv 5×5×8, rectifier, 2×2 max pooling,
// fully connected with sigmoid outputs.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "classifier/progress_report.h"
#include "dataset/record_samples.h"
#include "dataset/training_file.h"
#include "net/layer.h"

constexpr int32_t NETWORK_COUNT = 21;
constexpr int32_t COARSE_NETWORK = 20;
constexpr int32_t COARSE_OUTPUTS = 20;
constexpr int32_t FINE_OUTPUTS = 5;
constexpr int32_t MIN_TRAINING_STEPS = 100000;
constexpr int32_t STEPS_PER_PROGRESS_LINE = 1000;

using NetworkBank = std::array<Network, NETWORK_COUNT>;

// Appends the four layers, for an input of width × height × depth, to an empty network.
// Draws the convolution's then the fully connected layer's initial weights.
void build_network(Network& network, int32_t index, int32_t width, int32_t height, int32_t depth);

// Builds all 21 networks for a 32 × 32 × 3 input in index order, so every initial weight is
// the one the single-threaded schedule draws; for schedules that train them apart.
void build_bank(NetworkBank& bank);

// Trains built network `index` online over `samples`, in whole passes until at least
// 100,000 steps are done, reporting to `watch` every 1,000 steps and once done. An empty
// list takes no step.
void run_training(Network& network, int32_t index, const std::vector<Sample>& samples,
                  const ProgressWatch& watch);

// The same on samples kept as records: the same steps, errors and reports as run_training
// on load_samples' list of the same file.
void run_training(Network& network, int32_t index, const RecordSamples& samples,
                  const ProgressWatch& watch);

// Writes one progress line to standard output and flushes it, so a pipe shows it live.
void print_progress(std::string_view line);

// Reads the file, builds the network for a 32 × 32 × 3 input, trains it on its samples with
// its reports to `watch` and their progress lines to `progress` (standard output, flushed,
// unless told otherwise), and releases the file.
void train_network(Network& network, int32_t index,
                   const std::filesystem::path& file = TRAINING_FILE,
                   const ProgressWatch& watch = {}, const ProgressSink& progress = print_progress);

// The same on a training file's bytes already in memory (empty: no samples), as the
// schedule trains each network from its one reading of the file.
void train_network_on(Network& network, int32_t index, std::span<const uint8_t> file,
                      const ProgressWatch& watch = {},
                      const ProgressSink& progress = print_progress);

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
