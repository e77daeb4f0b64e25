#include "figures/training_curves.h"

#include <charconv>

namespace {

// The error as its progress line shows it, rounded to six decimals as "%f" rounds, so the
// chart draws the figures printed (and its pixels stay those of the printed text).
double as_printed(float error) {
  char text[64];
  const auto [end, written] = std::to_chars(text, text + sizeof text, static_cast<double>(error),
                                            std::chars_format::fixed, 6);
  double value = 0.0;
  std::from_chars(text, end, value);
  return value;
}

}  // namespace

void CurveRecorder::record(const ProgressReport& report) {
  if (report.done) return;
  const std::lock_guard lock(mutex_);
  curves_[report.network].push_back({report.step, as_printed(report.error)});
}

TrainingCurves CurveRecorder::curves() const {
  const std::lock_guard lock(mutex_);
  return curves_;
}
