// The figures of the schedule's progress reports, kept per network while it trains: each
// network's running mean error against its steps, for the training-error picture.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "classifier/bank.h"
#include "classifier/training/progress.h"

struct ErrorPoint {
  int32_t step = 0;
  double error = 0.0;  // mean error in percent since the first step, as the line prints it
};

using TrainingCurves = std::array<std::vector<ErrorPoint>, NETWORK_COUNT>;

// Fed from the schedule's watch, from any thread: every report but a network's last (done)
// one is a point of that network's curve, in the order the network made them.
class CurveRecorder {
 public:
  void record(const ProgressReport& report);
  TrainingCurves curves() const;

 private:
  mutable std::mutex mutex_;
  TrainingCurves curves_;
};
