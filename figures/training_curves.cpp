#include "figures/training_curves.h"

#include <charconv>

bool parse_progress_line(std::string_view line, ErrorPoint& point) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  constexpr std::string_view CASE = "case ", ERR = " err=";
  if (line.substr(0, CASE.size()) != CASE) return false;
  const std::size_t err = line.find(ERR);
  if (err == std::string_view::npos) return false;
  const char* step_end = line.data() + err;
  const auto [step_at, step_error] =
      std::from_chars(line.data() + CASE.size(), step_end, point.step);
  if (step_error != std::errc() || step_at != step_end) return false;
  const char* end = line.data() + line.size();
  const auto [error_at, error_error] = std::from_chars(step_end + ERR.size(), end, point.error);
  return error_error == std::errc() && error_at == end;
}

void CurveRecorder::take(std::string_view text) {
  const std::lock_guard lock(mutex_);
  partial_.append(text);
  std::size_t start = 0;
  for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1) {
    ErrorPoint point;
    if (network_ < NETWORK_COUNT &&
        parse_progress_line(std::string_view(partial_).substr(start, end - start), point))
      curves_[network_].push_back(point);
  }
  partial_.erase(0, start);
}

void CurveRecorder::network_done(int32_t index) {
  const std::lock_guard lock(mutex_);
  network_ = index + 1;
  partial_.clear();
}

TrainingCurves CurveRecorder::curves() const {
  const std::lock_guard lock(mutex_);
  return curves_;
}
