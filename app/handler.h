// The window's message handler, written once for every platform: what each message does
// to the application state, and which window services it calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "app/app_state.h"
#include "app/message.h"
#include "app/window_services.h"
#include "classifier/bank.h"
#include "classifier/classify.h"
#include "classifier/training/train_schedule.h"
#include "dataset/training_file.h"

constexpr int32_t WINDOW_X = 200;
constexpr int32_t WINDOW_Y = 200;
constexpr int32_t WINDOW_WIDTH = 220;
constexpr int32_t WINDOW_HEIGHT = 260;
constexpr int32_t TIMER_ID = 1;
constexpr int32_t TIMER_PERIOD_MS = 16;

// The whole training, called with the bank, what to do after each network, the file, the
// number of jobs and the file's bytes when the caller holds them already (the training then
// reads nothing; empty: it reads the file); train_schedule unless a test stands in for it.
using TrainingRun = std::function<void(NetworkBank& bank,
                                       const std::function<void(int32_t index)>& after_each,
                                       const std::filesystem::path& file, int32_t jobs,
                                       std::span<const uint8_t> contents)>;

struct App {
  AppState state;
  NetworkBank bank;
  ConfidenceTable table{};
  WindowServices services;
  std::filesystem::path file = TRAINING_FILE;
  int32_t jobs = 1;
  // Tells the user, one line at a time, what training and the keys did (standard error in
  // the programs); nothing when empty.
  std::function<void(const std::string& line)> tell;
  TrainingRun train = [](NetworkBank& bank, const std::function<void(int32_t)>& after_each,
                         const std::filesystem::path& file, int32_t jobs,
                         std::span<const uint8_t> contents) {
    if (contents.empty())
      train_schedule(bank, after_each, file, jobs);
    else
      train_schedule_on(bank, after_each, contents, jobs);
  };
  std::string failure;  // what went wrong after the window opened; the exit status is then 1
};

// What the training may ask of the window: a repaint, nothing else. The X11 backend trains
// on a thread of its own while the window's thread keeps calling Xlib, which two threads
// must not call at once; its invalidate_rect only sets a flag that the window's thread
// reads. The training is handed this, never WindowServices, so it has no other window call
// to make.
struct RepaintRequest {
  void* window = nullptr;
  void (*invalidate_rect)(void* window, const Rect& rect, bool erase) = nullptr;
};

// The first Timer message's work and what it may touch: the parts of App it reads or
// changes, and the repaint request as its only way to the window.
struct TrainingTick {
  AppState& state;
  NetworkBank& bank;
  const std::filesystem::path& file;
  int32_t jobs;
  const TrainingRun& train;
  const std::function<void(const std::string& line)>& tell;
  RepaintRequest repaint;
};

// The training tick of `app`, whose repaint request is the window's invalidate_rect.
TrainingTick training_tick(App& app);

// Trains every network, asking for the status line after each, then marks the state
// trained and tells the key hint: what a Timer message does before the state is trained.
void run_training_tick(const TrainingTick& tick);

// Does what `message` asks of the window; every message here counts as handled. Enter
// before training has finished does nothing: the networks are still empty.
void handle_message(App& app, const Message& message);
