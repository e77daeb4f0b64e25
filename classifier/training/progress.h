// Training's progress as figures: every 1,000 steps a network reports its steps, its running
// error and the figures of those 1,000 steps alone, and once more when it is done. The progress lines, the displays, the training
// curves and the page are all made from the reports, never from the text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

constexpr int32_t STEPS_PER_PROGRESS_LINE = 1000;

// At every 1,000th step of network `network`: the steps taken and the mean error since its
// first step (the single-precision sum over the step count, as its progress line prints
// it). Then once more with `done` when it is trained: all its steps and the mean of its
// last line (0 and 0 when it had no sample). Beside them the last 1,000 steps alone (those
// since the report before; a done report repeats its last line's, 0 and 0 without one):
// their mean error (the single-precision sum over 1,000), and of their pictures how many
// the network named right in the step's own forward pass, before the step learned from it.
struct ProgressReport {
  int32_t network = 0;
  int32_t step = 0;
  float error = 0.0f;
  bool done = false;
  float recent_error = 0.0f;
  int32_t recent_right = 0;
};

// Told of every report on the thread that trains the network, a network's reports in the
// order it makes them (whether its lines go out at once or wait for their turn).
using ProgressWatch = std::function<void(const ProgressReport& report)>;

// Receives progress lines, one or more whole lines a call.
using ProgressSink = std::function<void(std::string_view line)>;

// The progress line of a report that is not `done`: "case %d err=%f\n", the error widened
// to double.
std::string progress_line_of(const ProgressReport& report);

// Writes progress lines to standard output and flushes them, so a pipe shows them live.
void print_progress(std::string_view line);

// A watch that tells `watch` (when there is one) of every report and gives `lines` the
// progress line of each report but the last, `done`, one.
ProgressWatch with_progress_lines(const ProgressWatch& watch, const ProgressSink& lines);
