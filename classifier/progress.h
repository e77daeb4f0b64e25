// Training's progress: a line every 1,000 steps, where it goes, and who is told of the
// steps taken.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

constexpr int32_t STEPS_PER_PROGRESS_LINE = 1000;

// Receives each progress line, "case %d err=%f\n", as it is formatted.
using ProgressSink = std::function<void(std::string_view line)>;

// Told, on the thread that trains network `index`, of the steps it has taken: at each of its
// progress lines as the line is made (whether it goes out at once or waits for its turn),
// then once more with `done` when the network is trained. For displays only: what goes to
// standard output does not depend on it.
using StepWatch = std::function<void(int32_t index, int64_t steps, bool done)>;

// Writes one progress line to standard output and flushes it, so a pipe shows it live.
void print_progress(std::string_view line);

// Wraps `out` so that each line also tells `watch` of network `index`'s steps, 1,000 a line;
// `out` alone when there is no watch.
ProgressSink watched_progress(const ProgressSink& out, int32_t index, const StepWatch& watch);
