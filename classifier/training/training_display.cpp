#include "classifier/training/training_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "classifier/training/parallel_schedule.h"
#include "classifier/training/train_schedule.h"
#include "classifier/training/training_steps.h"
#include "host/terminal.h"
#include "io/printable_text.h"

namespace {

// Redraws of the line in place: often enough to look alive, rarely enough to cost nothing.
constexpr std::chrono::milliseconds REDRAW_PERIOD(250);

}  // namespace

ProgressMode progress_mode(bool stderr_is_terminal, bool stdout_is_terminal) {
  return stderr_is_terminal && !stdout_is_terminal ? ProgressMode::InPlace : ProgressMode::Lines;
}

std::string clock_text(double seconds) {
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
  if (steps_done > 0)
    left = clock_text(seconds_taken * static_cast<double>(steps_total - steps_done) /
                      static_cast<double>(steps_done));
  return "training: " + std::to_string(networks_done) + "/" + std::to_string(NETWORK_COUNT) +
         " networks, " + std::to_string(steps_done) + "/" + std::to_string(steps_total) +
         " steps, " + clock_text(seconds_taken) + " taken, about " + left + " left";
}

void record_steps(TrainingTally& tally, int32_t index, int64_t steps, bool done) {
  tally.done[index] = tally.done[index] || done;
  tally.taken[index] = done ? tally.total[index] : std::min(steps, tally.total[index]);
}

std::string tally_text(const TrainingTally& tally, double seconds_taken) {
  int32_t networks = 0;
  int64_t taken = 0, total = 0;
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    networks += tally.done[index] ? 1 : 0;
    taken += tally.taken[index];
    total += tally.total[index];
  }
  return progress_text(networks, taken, total, seconds_taken);
}

// In place, a ticker redraws the line, so the counts and the time move while networks train.
TrainingDisplay::TrainingDisplay(ProgressMode mode, const std::array<int64_t, NETWORK_COUNT>& steps,
                                 std::ostream& err)
    : mode_(mode), err_(err), start_(std::chrono::steady_clock::now()) {
  tally_.total = steps;
  if (mode_ != ProgressMode::InPlace) return;
  std::lock_guard lock(mutex_);
  show();
  ticker_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, REDRAW_PERIOD, [this] { return stopping_; })) show();
  });
}

TrainingDisplay::~TrainingDisplay() {
  if (mode_ != ProgressMode::InPlace) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    show();
    err_ << "\n" << std::flush;
  }
  stop_.notify_all();
  ticker_.join();
}

// Lines: one line as each network is done, from the thread that trained it.
void TrainingDisplay::watch(int32_t index, int64_t steps, bool done) {
  if (mode_ == ProgressMode::Off) return;
  std::lock_guard lock(mutex_);
  record_steps(tally_, index, steps, done);
  if (mode_ == ProgressMode::Lines && done) show();
}

std::string fitted_redraw(std::string text, std::size_t shown_width, int columns) {
  if (columns > 1 && text.size() >= static_cast<std::size_t>(columns))
    text.resize(static_cast<std::size_t>(columns - 1));
  const std::size_t fitted_shown =
      columns > 1 ? std::min(shown_width, static_cast<std::size_t>(columns - 1)) : shown_width;
  if (text.size() < fitted_shown) text.append(fitted_shown - text.size(), ' ');
  return text;
}

// InPlace: "\r" and the text fitted to the terminal's width, now, as it may have been
// resized; Lines: the text on a line of its own.
void TrainingDisplay::show() {
  const double taken =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  std::string text = tally_text(tally_, taken);
  if (mode_ == ProgressMode::Lines) {
    err_ << text << "\n" << std::flush;
    return;
  }
  const std::string line = fitted_redraw(text, shown_width_, terminal_columns(2));
  shown_width_ = std::min(text.size(), line.size());
  err_ << "\r" << line << std::flush;
}

// Without `contents` the file is read once here, a block at a time, for the step counts. A
// file that gives no step (unreadable, empty) shows nothing: there is no progress to show,
// and the caller says why.
void train_schedule_shown(NetworkBank& bank, const std::function<void(int32_t index)>& after_each,
                          const std::filesystem::path& file, int32_t jobs, ProgressMode mode,
                          std::ostream& err, const ProgressSink& progress,
                          std::span<const uint8_t> contents, const ProgressWatch& watch) {
  const bool held = !contents.empty();
  const auto train = [&](const ProgressWatch& watched) {
    if (held)
      train_schedule_on(bank, after_each, contents, jobs, watched, progress);
    else
      train_schedule(bank, after_each, file, jobs, watched, progress);
  };
  std::array<int64_t, NETWORK_COUNT> steps{};
  if (mode != ProgressMode::Off)
    steps = schedule_steps(held ? network_samples(contents.data(), std::ssize(contents))
                                : network_samples(file));
  int64_t total = 0;
  for (int64_t n : steps) total += n;
  if (total == 0) {
    train(watch);
    return;
  }
  const int32_t threads = schedule_jobs(jobs);
  err << "training " << NETWORK_COUNT << " networks on " << printable_text(file.string()) << ": "
      << total << " steps, " << threads << (threads == 1 ? " job" : " jobs") << " at once\n"
      << std::flush;
  TrainingDisplay display(mode, steps, err);
  train([&display, &watch](const ProgressReport& report) {
    display.watch(report.network, report.step, report.done);
    if (watch) watch(report);
  });
}
