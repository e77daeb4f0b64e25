// The window's message handler, written once for every platform: what each message does
// to the application state, and which window services it calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/app_state.h"
#include "app/message.h"
#include "app/window_services.h"
#include "classifier/bank.h"
#include "classifier/classify.h"
#include "classifier/train_schedule.h"
#include "dataset/training_file.h"

constexpr int32_t WINDOW_X = 200;
constexpr int32_t WINDOW_Y = 200;
constexpr int32_t WINDOW_WIDTH = 220;
constexpr int32_t WINDOW_HEIGHT = 260;
constexpr int32_t TIMER_ID = 1;
constexpr int32_t TIMER_PERIOD_MS = 16;

// The whole training, called with the bank, what to do after each network, the file and
// the number of jobs; train_schedule unless a test stands in for it.
using TrainingRun = std::function<void(NetworkBank& bank,
                                       const std::function<void(int32_t index)>& after_each,
                                       const std::filesystem::path& file, int32_t jobs)>;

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
                         const std::filesystem::path& file,
                         int32_t jobs) { train_schedule(bank, after_each, file, jobs); };
  std::string failure;  // what went wrong after the window opened; the exit status is then 1
};

// Does what `message` asks of the window; every message here counts as handled. Enter
// before training has finished does nothing: the networks are still empty.
void handle_message(App& app, const Message& message);
