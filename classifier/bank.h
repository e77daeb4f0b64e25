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

#include "dataset/label_hierarchy.h"
#include "dataset/record_samples.h"
#include "dataset/training_file.h"
#include "net/layer.h"

constexpr int32_t MIN_TRAINING_STEPS = 100000;
constexpr int32_t STEPS_PER_PROGRESS_LINE = 1000;

using NetworkBank = std::array<Network, NETWORK_COUNT>;

// Receives each progress line, "case %d err=%f\n", as it is formatted.
using ProgressSink = std::function<void(std::string_view line)>;

// Told, on the thread that trains network `index`, of the steps it has taken: at each of its
// progress lines as the line is made (whether it goes out at once or waits for its turn),
// then once more with `done` when the network is trained. For displays only: what goes to
// standard output does not depend on it.
using StepWatch = std::function<void(int32_t index, int64_t steps, bool done)>;

// Appends the four layers, for an input of width × height × depth, to an empty network.
// Draws the convolution's then the fully connected layer's initial weights.
void build_network(Network& network, int32_t index, int32_t width, int32_t height, int32_t depth);

// Builds all 21 networks for a 32 × 32 × 3 input in index order, so every initial weight is
// the one the single-threaded schedule draws; for schedules that train them apart.
void build_bank(NetworkBank& bank);

// Trains a built network online over `samples`, in whole passes until at least
// 100,000 steps are done, passing a progress line to `progress` every 1,000 steps.
// An empty list takes no step.
void run_training(Network& network, const std::vector<Sample>& samples, const ProgressSink& progress);

// The same on samples kept as records: the same steps, errors and progress lines as
// run_training on load_samples' list of the same file.
void run_training(Network& network, const RecordSamples& samples, const ProgressSink& progress);

// Writes one progress line to standard output and flushes it, so a pipe shows it live.
void print_progress(std::string_view line);

// Reads the file, builds the network for a 32 × 32 × 3 input, trains it on its samples with
// its progress lines passed to `progress` (standard output, flushed, unless told
// otherwise), and releases the file.
void train_network(Network& network, int32_t index,
                   const std::filesystem::path& file = TRAINING_FILE,
                   const StepWatch& watch = {}, const ProgressSink& progress = print_progress);

// The same on a training file's bytes already in memory (empty: no samples), as the
// schedule trains each network from its one reading of the file.
void train_network_on(Network& network, int32_t index, std::span<const uint8_t> file,
                      const StepWatch& watch = {}, const ProgressSink& progress = print_progress);

// Wraps `out` so that each line also tells `watch` of network `index`'s steps, 1,000 a line;
// `out` alone when there is no watch.
ProgressSink watched_progress(const ProgressSink& out, int32_t index, const StepWatch& watch);

// Trains networks 0 to 20, calling `after_each` with the index of each network as it is
// done. With one job this is train_network for 0, 1, ... 20 in turn. With more, every
// network is built first, in index order, so every weight is the same, then up to `jobs`
// train at once; progress lines and `after_each` still come in network order, byte for
// byte what one job gives. `watch` sees every network's steps as they are taken. The lines
// go to `progress`, standard output unless told otherwise: one or more whole lines a call,
// every line of a network after `after_each` of the one before and before its own.
void train_schedule(NetworkBank& bank, const std::function<void(int32_t index)>& after_each,
                    const std::filesystem::path& file = TRAINING_FILE, int32_t jobs = 1,
                    const StepWatch& watch = {}, const ProgressSink& progress = print_progress);

// The same on the bytes of the training file already in memory, which every network takes
// its samples from: the schedule's one copy of them.
void train_schedule_on(NetworkBank& bank, const std::function<void(int32_t index)>& after_each,
                       std::span<const uint8_t> file, int32_t jobs = 1,
                       const StepWatch& watch = {}, const ProgressSink& progress = print_progress);
