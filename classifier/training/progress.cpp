#include "classifier/training/progress.h"

#include <cstdio>

#include "io/standard_output.h"

std::string progress_line_of(const ProgressReport& report) {
  char line[64];
  const int length = std::snprintf(line, sizeof line, "case %d err=%f\n", report.step,
                                   static_cast<double>(report.error));
  return std::string(line, static_cast<std::size_t>(length));
}

// fwrite then fflush: the line reaches the pipe or terminal before the next step begins.
void print_progress(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  flush_standard_output();
}

// The line first: a sink that abandons the schedule throws before the watch hears of a step
// whose line never went anywhere.
ProgressWatch with_progress_lines(const ProgressWatch& watch, const ProgressSink& lines) {
  return [watch, lines](const ProgressReport& report) {
    if (!report.done) lines(progress_line_of(report));
    if (watch) watch(report);
  };
}
