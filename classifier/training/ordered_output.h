// Progress lines of networks trained at the same time, put out in network order: the
// lowest unfinished network's lines go straight out, the others' are held until its turn.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "classifier/bank.h"
#include "classifier/training/progress.h"

class OrderedOutput {
 public:
  explicit OrderedOutput(ProgressSink out) : out_(std::move(out)) {}

  // From any thread: a line of network `index`.
  void line(int32_t index, std::string_view text);
  // From any thread: network `index` has written its last line.
  void finish(int32_t index);
  // Blocks until network `index` has finished; all its lines are out by then.
  void wait_for(int32_t index);
  // Lets the next network's lines out: what it held so far, then live.
  void advance();
  // From any thread: the schedule failed; every wait_for returns now, and lines that come
  // later are dropped.
  void abandon();

 private:
  ProgressSink out_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int32_t streaming_ = 0;
  std::array<std::string, NETWORK_COUNT> held_;
  std::array<bool, NETWORK_COUNT> done_{};
  bool abandoned_ = false;
};
