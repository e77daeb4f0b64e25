// The training schedule spread over several threads, with the results and the output of
// the single-threaded one.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "classifier/bank.h"
#include "classifier/training/progress.h"

// Builds all 21 networks in index order (so every initial weight is drawn as in the
// single-threaded schedule), then trains up to `jobs` at once. The lowest unfinished
// network's progress lines stream to `progress`; the others' are held until their
// turn; `after_each` runs on the calling thread in index order; `watch` hears every
// network's reports from the worker that trains it, held lines' included.
// Every network takes its samples from `file`, the schedule's one copy of the bytes.
void train_schedule_parallel(NetworkBank& bank, const std::function<void(int32_t index)>& after_each,
                             std::span<const uint8_t> file, int32_t jobs, const ProgressWatch& watch = {},
                             const ProgressSink& progress = print_progress);

// The largest --jobs value a command line takes.
constexpr int32_t MAX_JOBS = 1024;

// Both programs' --jobs value: sets `jobs` and returns "" for a whole number 0..MAX_JOBS
// (io/whole_number.h); otherwise returns the error text and leaves `jobs` alone.
std::string parse_jobs(const std::string& text, int32_t& jobs);

// Networks in the order workers take them: the coarse network has the most samples and
// the most outputs, so it starts first and does not become the tail of the schedule.
constexpr std::array<int32_t, NETWORK_COUNT> CLAIM_ORDER = {20, 0,  1,  2,  3,  4,  5,
                                                            6,  7,  8,  9,  10, 11, 12,
                                                            13, 14, 15, 16, 17, 18, 19};

// Jobs for a --jobs value, the one place that says what it means: 0 is one per core of
// `cores`; never fewer than 1 nor more than there are networks.
int32_t jobs_for(int32_t requested, int32_t cores);

// jobs_for the usable cores (the CPU affinity, lowered to a cgroup CPU quota).
int32_t schedule_jobs(int32_t requested);
