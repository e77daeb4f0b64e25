/*
 * Plans how many steps each network trains and shows how far training has come, with an estimate
 * of the time left. Progress is weighed by the planned steps of finished networks, not by their
 * number. One mutex guards the counters and the drawing, since in InPlace mode a ticker thread
 * draws alongside network_done.
 */
#include "tools/train_progress.h"

#include <cmath>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

bool is_terminal(int fd) {
#ifdef _WIN32
  return _isatty(fd) != 0;
#else
  return isatty(fd) != 0;
#endif
}

ProgressMode progress_mode(bool stderr_is_terminal, bool stdout_is_terminal) {
  if (!stderr_is_terminal) return ProgressMode::Off;
  return stdout_is_terminal ? ProgressMode::Lines : ProgressMode::InPlace;
}

// The smallest whole number of passes p with p × samples ≥ 100,000.
int64_t training_steps(int64_t samples) {
  if (samples == 0) return 0;
  // Rounds the division up: with a minimum of 100,000, 30,000 samples give 129,999 / 30,000 = 4
  // passes, so 120,000 steps.
  const int64_t passes = (MIN_TRAINING_STEPS + samples - 1) / samples;
  return passes * samples;
}

std::array<int64_t, NETWORK_COUNT> schedule_steps(const std::array<int64_t, 20>& per_coarse) {
  std::array<int64_t, NETWORK_COUNT> steps{};
  int64_t all = 0;
  for (int32_t c = 0; c < COARSE_NETWORK; ++c) {
    steps[c] = training_steps(per_coarse[c]);
    all += per_coarse[c];
  }
  // The coarse network's passes are worked out from the records of all classes together, not by
  // adding up the fine networks' steps.
  steps[COARSE_NETWORK] = training_steps(all);
  return steps;
}

std::string clock_text(double seconds) {
  // Rounding comes before the choice of format, so 3599.6 seconds becomes 3600 and prints as
  // 1:00:00, not 60:00.
  const long long s = std::llround(std::max(seconds, 0.0));
  char text[32];
  if (s < 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

std::string progress_text(int32_t networks_done, int64_t steps_done, int64_t steps_total,
                          double seconds_taken) {
  std::string left = "?";
  // Guards the division by steps_done. With 500,000 of 2,100,000 steps done in 12 seconds, 12 ×
  // 1,600,000 / 500,000 leaves about 38 seconds.
  if (steps_done > 0)
    left = clock_text(seconds_taken * static_cast<double>(steps_total - steps_done) /
                      static_cast<double>(steps_done));
  return "training: " + std::to_string(networks_done) + "/" + std::to_string(NETWORK_COUNT) +
         " networks, " + std::to_string(steps_done) + "/" + std::to_string(steps_total) +
         " steps, " + clock_text(seconds_taken) + " taken, about " + left + " left";
}

// The ticker rewrites the line every second, so the time taken moves while a network trains.
TrainingDisplay::TrainingDisplay(ProgressMode mode, const std::array<int64_t, NETWORK_COUNT>& steps,
                                 std::ostream& err)
    : mode_(mode), steps_(steps), err_(err), start_(std::chrono::steady_clock::now()) {
  if (mode_ != ProgressMode::InPlace) return;
  std::lock_guard lock(mutex_);
  show();
  // The ticker blocks on the mutex until the constructor releases it, so its first draw comes
  // after the one above.
  ticker_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) show();
  });
}

TrainingDisplay::~TrainingDisplay() {
  if (mode_ != ProgressMode::InPlace) return;
  {
    std::lock_guard lock(mutex_);
    // Set under the same lock as the last draw and the newline, so the ticker finds it true when
    // it next holds the mutex and leaves without drawing on the ended line.
    stopping_ = true;
    show();
    err_ << "\n" << std::flush;
  }
  stop_.notify_all();
  ticker_.join();
}

void TrainingDisplay::network_done(int32_t index) {
  if (mode_ == ProgressMode::Off) return;
  std::lock_guard lock(mutex_);
  ++done_;
  steps_done_ += steps_[index];
  show();
}

// InPlace: "\r", the text, and spaces over what a longer earlier text left; Lines: the text
// on a line of its own.
void TrainingDisplay::show() {
  const double taken =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const int64_t total = [this] {
    int64_t sum = 0;
    for (int64_t n : steps_) sum += n;
    return sum;
  }();
  std::string text = progress_text(done_, steps_done_, total, taken);
  if (mode_ == ProgressMode::Lines) {
    err_ << text << "\n" << std::flush;
    return;
  }
  const std::size_t width = text.size();
  if (width < shown_width_) text.append(shown_width_ - width, ' ');
  // Stores the length without padding: after 70 characters, a text of 68 gets two spaces and 68 is
  // kept.
  shown_width_ = width;
  err_ << "\r" << text << std::flush;
}
