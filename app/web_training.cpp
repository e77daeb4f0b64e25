// The page's side of the training in web workers (web/training.js): the native parallel
// schedule's claim order, job rule, ordered progress lines and display tally, fed with the
// workers' reports; then the networks the workers returned, installed at the first tick.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/web_page.h"
#include "classifier/training/ordered_output.h"
#include "classifier/training/parallel_schedule.h"
#include "classifier/training/run_training.h"
#include "classifier/training/training_display.h"
#include "classifier/training/training_steps.h"

namespace {

// The parallel schedule's facts for the page's workers. The page is single-threaded, so a
// network's turn is waited for by asking the tally, not by blocking.
struct PageSchedule {
  std::size_t next_claim = 0;
  int32_t streaming = 0;  // the network whose lines go straight out
  TrainingTally tally;
  std::string released;  // lines let out since the page last asked
  OrderedOutput output;
  PageSchedule() : output([this](std::string_view text) { released += text; }) {}
};

std::unique_ptr<PageSchedule> schedule;
std::array<double, NETWORK_COUNT> planned_steps{};
std::string released_text;
std::string display_text;
std::array<double, 3> tally_figures{};
std::array<std::vector<uint8_t>, NETWORK_COUNT> returned_banks;  // from the workers, encoded
std::string problem;

// Each worker returns a whole bank in which only its own network is trained; the bank
// installed takes network i from worker i's. All, having built every network in index
// order, share the generator state; the bank file names the page's training file
// (web_bank_file), as the workers see only their records.
std::optional<SavedBank> gather_returned_banks() {
  SavedBank gathered;
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    BankDecoding decoding = decode_bank(returned_banks[index]);
    returned_banks[index] = {};
    if (!decoding.bank) {
      problem = "a worker returned no bank: " + decoding.error;
      return std::nullopt;
    }
    if (index == 0) gathered = *decoding.bank;
    gathered.networks[index] = std::move(decoding.bank->networks[index]);
  }
  return gathered;
}

}  // namespace

extern "C" {

// The steps each network will take on the training file: NETWORK_COUNT numbers.
EMSCRIPTEN_KEEPALIVE const double* web_schedule_steps() {
  const std::array<int64_t, NETWORK_COUNT> steps = schedule_steps(network_samples(TRAINING_FILE));
  for (int32_t index = 0; index < NETWORK_COUNT; ++index)
    planned_steps[index] = static_cast<double>(steps[index]);
  return planned_steps.data();
}

// Starts the schedule on the training file and returns how many networks train at once for
// a "--jobs" value `requested` (0: one per core) on `cores` cores, as cnn-demo --jobs.
EMSCRIPTEN_KEEPALIVE int32_t web_schedule_begin(int32_t requested, int32_t cores) {
  schedule = std::make_unique<PageSchedule>();
  schedule->tally.total = schedule_steps(network_samples(TRAINING_FILE));
  return jobs_for(requested, cores);
}

// The network a free worker trains next, in the native claim order; −1 once all are taken.
EMSCRIPTEN_KEEPALIVE int32_t web_schedule_claim() {
  if (schedule->next_claim == CLAIM_ORDER.size()) return -1;
  return CLAIM_ORDER[schedule->next_claim++];
}

// A worker's report of network `network`; done (step and error then unused): the worker
// has returned it trained. Returns the progress lines that the log takes now, in the native
// order: this report's line when its network is the lowest unfinished one, held lines once
// their turn comes, or nothing.
EMSCRIPTEN_KEEPALIVE const char* web_schedule_report(int32_t network, int32_t step, float error,
                                                     bool done) {
  PageSchedule& page = *schedule;
  const ProgressReport report{network, step, error, done};
  record_steps(page.tally, network, step, done);
  if (!done) page.output.line(network, progress_line_of(report));
  else page.output.finish(network);
  while (page.streaming < NETWORK_COUNT && page.tally.done[page.streaming]) {
    page.output.advance();
    ++page.streaming;
  }
  released_text = std::move(page.released);
  page.released.clear();
  return released_text.c_str();
}

// The native training display's line after `seconds_taken`, "training: 5/21 networks, ...".
EMSCRIPTEN_KEEPALIVE const char* web_schedule_text(double seconds_taken) {
  display_text = tally_text(schedule->tally, seconds_taken);
  return display_text.c_str();
}

// Networks done, steps taken and steps in all, three numbers, for a bar.
EMSCRIPTEN_KEEPALIVE const double* web_schedule_figures() {
  const TrainingTally& tally = schedule->tally;
  tally_figures = {};
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    tally_figures[0] += tally.done[index] ? 1 : 0;
    tally_figures[1] += static_cast<double>(tally.taken[index]);
    tally_figures[2] += static_cast<double>(tally.total[index]);
  }
  return tally_figures.data();
}

// Where the page copies the `size` bytes of the bank a worker returned for network `index`.
EMSCRIPTEN_KEEPALIVE uint8_t* web_returned_bank(int32_t index, int32_t size) {
  returned_banks[index].resize(static_cast<std::size_t>(size));
  return returned_banks[index].data();
}

// The first timer tick, once every worker's bank is back: installs the networks, then the
// paint it asks for. Returns an empty text, or what went wrong.
EMSCRIPTEN_KEEPALIVE const char* web_finish_training() {
  problem.clear();
  std::optional<SavedBank> gathered = gather_returned_banks();
  if (gathered) install_at_first_tick(std::move(*gathered));
  return problem.c_str();
}

}  // extern "C"
