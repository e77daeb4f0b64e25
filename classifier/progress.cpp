#include "classifier/progress.h"

#include <cstdio>

// fwrite then fflush: the line reaches the pipe or terminal before the next step begins.
void print_progress(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// The line count is the step count over 1,000: lines come every 1,000th step.
ProgressSink watched_progress(const ProgressSink& out, int32_t index, const StepWatch& watch) {
  if (!watch) return out;
  return [out, index, watch, lines = int64_t{0}](std::string_view line) mutable {
    out(line);
    lines += 1;
    watch(index, lines * STEPS_PER_PROGRESS_LINE, false);
  };
}
