// A progress display on standard error for the long training: networks done, steps, time
// taken and time left. Standard output carries the networks' progress lines, byte for byte
// as the program prints them, so nothing of this goes there.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "classifier/bank.h"

enum class ProgressMode {
  Off,
  InPlace,  // one line rewritten after "\r" every second and after each network
  Lines,    // a whole line after each network, between the progress lines on one terminal
};

// Whether file descriptor `fd` is a terminal.
bool is_terminal(int fd);

// InPlace when only standard error is a terminal; Lines when standard output is the
// terminal too, since its progress lines would break a line rewritten in place; else Off.
ProgressMode progress_mode(bool stderr_is_terminal, bool stdout_is_terminal);

// Steps that training takes on `samples` samples: whole passes until 100,000; 0 for none.
int64_t training_steps(int64_t samples);

// The steps of networks 0..20 on a training file with `per_coarse[c]` records of coarse
// class c (every record in range).
std::array<int64_t, NETWORK_COUNT> schedule_steps(const std::array<int64_t, 20>& per_coarse);

// Seconds as "m:ss", or "h:mm:ss" from an hour on.
std::string clock_text(double seconds);

// "training: 5/21 networks, 500000/2100000 steps, 0:12 taken, about 0:38 left"; the time
// left is "?" before the first network is done, when there is nothing to go by.
std::string progress_text(int32_t networks_done, int64_t steps_done, int64_t steps_total,
                          double seconds_taken);

// Shows the display while it lives. The time left assumes the rest goes at the rate of the
// networks done so far.
class TrainingDisplay {
 public:
  TrainingDisplay(ProgressMode mode, const std::array<int64_t, NETWORK_COUNT>& steps,
                  std::ostream& err);
  ~TrainingDisplay();  // ends the line rewritten in place
  TrainingDisplay(const TrainingDisplay&) = delete;
  TrainingDisplay& operator=(const TrainingDisplay&) = delete;

  // From the schedule's after_each: network `index` is trained.
  void network_done(int32_t index);

 private:
  void show();  // with mutex_ held

  ProgressMode mode_;
  std::array<int64_t, NETWORK_COUNT> steps_;
  std::ostream& err_;
  std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  int32_t done_ = 0;
  int64_t steps_done_ = 0;
  std::size_t shown_width_ = 0;  // of the line now in place, to blank what a shorter one leaves
  std::thread ticker_;
};
