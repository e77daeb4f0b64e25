// The progress display of the training schedule on standard error: networks done, steps
// taken of the total (in every network still training), time taken and time left. Standard
// output carries the networks' progress lines, byte for byte, so nothing of this goes there.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "classifier/bank.h"
#include "classifier/training/progress.h"

enum class ProgressMode {
  Off,
  InPlace,  // one line rewritten after "\r" a few times a second
  Lines,    // a whole line as each network is done
};

// InPlace when standard error is a terminal and standard output is not; Lines otherwise,
// also when both are the terminal: the progress lines there would tear a line rewritten in
// place.
ProgressMode progress_mode(bool stderr_is_terminal, bool stdout_is_terminal);

// Seconds as "m:ss", or "h:mm:ss" from an hour on.
std::string clock_text(double seconds);

// "training: 5/21 networks, 500000/2100000 steps, 0:12 taken, about 0:38 left". The time
// left is the time taken scaled by the steps to go over the steps done, "?" before the
// first step is counted.
std::string progress_text(int32_t networks_done, int64_t steps_done, int64_t steps_total,
                          double seconds_taken);

// What the display knows of the schedule: the steps each network takes, and has taken.
struct TrainingTally {
  std::array<int64_t, NETWORK_COUNT> total{};
  std::array<int64_t, NETWORK_COUNT> taken{};
  std::array<bool, NETWORK_COUNT> done{};
};

// A report's figures: network `index` has taken `steps` (no more than its total), or all
// of them when `done`.
void record_steps(TrainingTally& tally, int32_t index, int64_t steps, bool done);

// progress_text of the tally after `seconds_taken`.
std::string tally_text(const TrainingTally& tally, double seconds_taken);

// The line redrawn in place on a terminal `columns` wide (0: unknown): `text` cut to one
// column short of the width, as a line that reaches the last column leaves the cursor on a
// new line and every redraw would add one; a text shorter than `shown_width` is padded with
// spaces over what the longer one left.
std::string fitted_redraw(std::string text, std::size_t shown_width, int columns);

// Shows the display while it lives; its watch takes the figures of the schedule's reports,
// safe from any thread.
class TrainingDisplay {
 public:
  TrainingDisplay(ProgressMode mode, const std::array<int64_t, NETWORK_COUNT>& steps,
                  std::ostream& err);
  ~TrainingDisplay();  // the last state; ends the line rewritten in place
  TrainingDisplay(const TrainingDisplay&) = delete;
  TrainingDisplay& operator=(const TrainingDisplay&) = delete;

  void watch(int32_t index, int64_t steps, bool done);

 private:
  void show();  // with mutex_ held

  ProgressMode mode_;
  std::ostream& err_;
  std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  TrainingTally tally_;
  std::size_t shown_width_ = 0;  // of the line now in place, to blank what a shorter one leaves
  std::thread ticker_;
};

// train_schedule with the display on `err`: first a line with the file, the steps of the
// whole schedule (counted from the file) and the jobs that train at once, then the display.
// Nothing is shown when the file gives no step to take. The progress lines go to
// `progress` and the reports to `watch` too, as train_schedule passes them.
// `contents`: the file's bytes when the caller holds them already; the training then takes
// its samples from them and reads nothing (empty: it reads `file`).
void train_schedule_shown(NetworkBank& bank, const std::function<void(int32_t index)>& after_each,
                          const std::filesystem::path& file, int32_t jobs, ProgressMode mode,
                          std::ostream& err, const ProgressSink& progress = print_progress,
                          std::span<const uint8_t> contents = {}, const ProgressWatch& watch = {});
