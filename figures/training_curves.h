// The figures of the progress lines, kept per network while the schedule trains: each
// network's running mean error against its steps, for the training-error picture.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "classifier/bank.h"

struct ErrorPoint {
  int32_t step = 0;
  double error = 0.0;  // mean error in percent since the first step, as the line prints it
};

using TrainingCurves = std::array<std::vector<ErrorPoint>, NETWORK_COUNT>;

// The figures of one progress line, "case N err=E" (newline or not); false for anything
// else.
bool parse_progress_line(std::string_view line, ErrorPoint& point);

// Fed from the schedule's progress sink and its after_each: lines arrive in network order,
// all of a network's before its after_each, so the network a line belongs to is the first
// one not yet done. The sink may hand over several lines at once, or a line in pieces.
class CurveRecorder {
 public:
  void take(std::string_view text);
  void network_done(int32_t index);
  TrainingCurves curves() const;

 private:
  mutable std::mutex mutex_;
  int32_t network_ = 0;  // the network whose lines arrive now
  std::string partial_;  // a line not yet ended
  TrainingCurves curves_;
};
