/*
 * Installs two callbacks on the app, one that trains and one that prints a note; nothing trains or
 * prints until they are called.
 */
#include "app/stderr_feedback.h"

#include <cstdio>
#include <iostream>

#include "classifier/training/training_display.h"
#include "host/terminal.h"

void report_on_standard_error(App& app) {
  const ProgressMode progress = progress_mode(is_terminal(2), is_terminal(1));
  // Captures the mode by value, since the callback outlives this function's local variable.
  app.train = [progress](NetworkBank& bank, const std::function<void(int32_t)>& after_each,
                         const std::filesystem::path& file, int32_t jobs,
                         std::span<const uint8_t> contents) {
    train_schedule_shown(bank, after_each, file, jobs, progress, std::cerr, print_progress,
                         contents);
  };
  app.tell = [](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  };
}
