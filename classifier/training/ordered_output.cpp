/*
 * Serialises lines from several threads with one mutex, which is held while the sink runs, so sink
 * calls never overlap. The scheduling thread alternates wait_for and advance in index order.
 */
#include "classifier/training/ordered_output.h"

void OrderedOutput::line(int32_t index, std::string_view text) {
  std::lock_guard lock(mutex_);
  if (abandoned_) return;
  if (index == streaming_)
    out_(text);
  else
    held_[index] += text;
}

void OrderedOutput::finish(int32_t index) {
  std::lock_guard lock(mutex_);
  done_[index] = true;
  changed_.notify_all();
}

void OrderedOutput::wait_for(int32_t index) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return done_[index] || abandoned_; });
}

void OrderedOutput::advance() {
  std::lock_guard lock(mutex_);
  ++streaming_;
  // After network 20 the index becomes 21, which has no held text.
  if (streaming_ < NETWORK_COUNT && !held_[streaming_].empty()) {
    out_(held_[streaming_]);
    held_[streaming_].clear();
  }
}

void OrderedOutput::abandon() {
  std::lock_guard lock(mutex_);
  abandoned_ = true;
  changed_.notify_all();
}
