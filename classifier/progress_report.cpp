#include "classifier/progress_report.h"

#include <cstdio>

std::string progress_line_of(const ProgressReport& report) {
  char line[64];
  const int length = std::snprintf(line, sizeof line, "case %d err=%f\n", report.step,
                                   static_cast<double>(report.error));
  return std::string(line, static_cast<std::size_t>(length));
}

// The line first: a sink that abandons the schedule throws before the watch hears of a step
// whose line never went anywhere.
ProgressWatch with_progress_lines(const ProgressWatch& watch, const ProgressSink& lines) {
  return [watch, lines](const ProgressReport& report) {
    if (!report.done) lines(progress_line_of(report));
    if (watch) watch(report);
  };
}
