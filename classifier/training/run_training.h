// One network's training loop: online steps over its samples in whole passes.
#pragma once

#include <cstdint>
#include <vector>

#include "classifier/training/progress.h"
#include "dataset/record_samples.h"
#include "net/layer.h"
#include "net/tensor.h"

constexpr int32_t MIN_TRAINING_STEPS = 100000;

// Trains built network `index` online over `samples`, in whole passes until at least
// 100,000 steps are done, reporting to `watch` every 1,000 steps and once done (progress.h
// says what). An empty list takes no step.
void run_training(Network& network, int32_t index, const std::vector<Sample>& samples,
                  const ProgressWatch& watch);

// The same on samples kept as records: the same steps, errors and reports as run_training
// on load_samples' list of the same file.
void run_training(Network& network, int32_t index, const RecordSamples& samples,
                  const ProgressWatch& watch);
