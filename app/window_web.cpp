// cnn-demo in a web page, compiled to WebAssembly: the window's handler drawing into a canvas
// element (web/demo.js), and the training of one network inside a web worker
// (web/train-worker.js). The page trains in workers so that it never freezes; the networks
// they return are installed at the first timer tick, which the page sends once all are back.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/handler.h"
#include "classifier/bank_file.h"
#include "classifier/bank_store.h"
#include "classifier/ordered_output.h"
#include "classifier/parallel_schedule.h"
#include "classifier/training_display.h"
#include "classifier/training_steps.h"
#include "dataset/record_samples.h"
#include "net/random.h"

namespace {

// The page's canvas element has the headless screen's client area, 220 × 260.
constexpr int32_t CLIENT_WIDTH = WINDOW_WIDTH;
constexpr int32_t CLIENT_HEIGHT = WINDOW_HEIGHT;

EM_JS(void, js_draw_canvas,
      (const uint8_t* canvas, int32_t bitmap_width, int32_t bitmap_height, int32_t dest_width,
       int32_t dest_height),
      { Module.drawCanvas(canvas, bitmap_width, bitmap_height, dest_width, dest_height); });
EM_JS(void, js_draw_text, (const char* text, int32_t left, int32_t top, int32_t right, int32_t bottom),
      { Module.drawText(UTF8ToString(text), left, top, right, bottom); });
EM_JS(void, js_end_paint, (), { Module.endPaint(); });
EM_JS(void, js_tell, (const char* line), { Module.tell(UTF8ToString(line)); });
EM_JS(void, js_progress, (int32_t step, float error), { Module.progress(step, error); });

struct PageScreen {
  bool invalidated = false;
};

PageScreen& screen_of(void* window) { return *static_cast<PageScreen*>(window); }

// The canvas element keeps its size; a page has no timer of the window's kind and does not
// close itself.
void set_window_pos(void*, int32_t, int32_t, int32_t, int32_t) {}
void set_timer(void*, int32_t, int32_t) {}
void post_quit(void*, int32_t) {}

void invalidate_rect(void* window, const Rect&, bool) { screen_of(window).invalidated = true; }
void begin_paint(void* window) { screen_of(window).invalidated = false; }

void draw_canvas(void*, const Canvas& canvas, int32_t bitmap_width, int32_t bitmap_height,
                 int32_t dest_width, int32_t dest_height) {
  js_draw_canvas(canvas.bytes.data(), bitmap_width, bitmap_height, dest_width, dest_height);
}

void draw_text(void*, const char* text, const Rect& rect) {
  js_draw_text(text, rect.left, rect.top, rect.right, rect.bottom);
}

void end_paint(void*) { js_end_paint(); }

App app;
PageScreen screen;
std::array<std::vector<uint8_t>, NETWORK_COUNT> returned_banks;  // from the workers, encoded
std::vector<uint8_t> loaded_bank;                                 // a bank file the user chose
std::optional<SavedBank> ready_bank;                              // what the first tick installs
std::string problem;
uint32_t trained_random_state = 0;  // the generator once trained, before any Tab draws

// The first tick's training when the networks are trained already, by the workers or in a
// bank file: restoring builds every network with its saved state and sets the generator
// where the native schedule leaves it.
void install_ready_bank(NetworkBank& bank, const std::function<void(int32_t index)>& after_each,
                        const std::filesystem::path&, int32_t) {
  restore_bank(*ready_bank, bank);
  ready_bank.reset();
  trained_random_state = random_state();
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) after_each(index);
}

// Each worker returns a whole bank in which only its own network is trained; the bank
// installed takes network i from worker i's. All share the training file and, having built
// every network in index order, the generator state.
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

// The paint a window would get once nothing else waits.
void paint_if_invalidated() {
  if (screen.invalidated) handle_message(app, {MessageKind::Paint});
}

void finish_training() {
  handle_message(app, {MessageKind::Timer});
  paint_if_invalidated();
}

// The worker's networks and the bank file of the one it trained.
NetworkBank worker_bank;
std::vector<uint8_t> trained_bank;

std::array<double, NETWORK_COUNT> planned_steps{};
std::string display_text;

// The parallel schedule's facts for the page's workers: the claim order, the job rule, the
// ordered output of the progress lines (made here from the workers' figures) and the tally
// of the display. The page is single-threaded, so a network's turn is waited for by asking
// the tally, not by blocking.
struct PageSchedule {
  std::size_t next_claim = 0;
  int32_t streaming = 0;  // the network whose lines go straight out
  TrainingTally tally;
  std::string released;  // lines let out since the page last asked
  OrderedOutput output;
  PageSchedule() : output([this](std::string_view text) { released += text; }) {}
};
std::unique_ptr<PageSchedule> schedule;
std::string released_text;
std::array<double, 3> tally_figures{};

}  // namespace

extern "C" {

// Creation, the first size message and the first paint, as the window gets them.
EMSCRIPTEN_KEEPALIVE void web_start() {
  app.services = {&screen,     set_window_pos, set_timer, invalidate_rect, begin_paint,
                  draw_canvas, draw_text,      end_paint, post_quit};
  app.train = install_ready_bank;
  app.tell = [](const std::string& line) { js_tell(line.c_str()); };
  handle_message(app, {MessageKind::Create});
  handle_message(app, {MessageKind::Size, Key::Other, CLIENT_WIDTH, CLIENT_HEIGHT});
  handle_message(app, {MessageKind::Paint});
}

// The steps each network will take on the training file: 21 numbers.
EMSCRIPTEN_KEEPALIVE const double* web_schedule_steps() {
  const std::array<int64_t, NETWORK_COUNT> steps = schedule_steps(network_samples(TRAINING_FILE));
  for (int32_t index = 0; index < NETWORK_COUNT; ++index)
    planned_steps[index] = static_cast<double>(steps[index]);
  return planned_steps.data();
}

// The schedule, for the page that trains in workers (web/training.js): starts it on the
// training file and returns how many networks train at once for a "--jobs" value
// `requested` (0: one per core) on `cores` cores, as cnn-demo --jobs.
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
// has returned it trained. Returns the progress lines
// that the log takes now, in the native order: this report's line when its network is the
// lowest unfinished one, held lines once their turn comes, or nothing.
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
  ready_bank = gather_returned_banks();
  if (ready_bank) finish_training();
  return problem.c_str();
}

// Where the page copies a bank file of `size` bytes the user chose.
EMSCRIPTEN_KEEPALIVE uint8_t* web_loaded_bank(int32_t size) {
  loaded_bank.resize(static_cast<std::size_t>(size));
  return loaded_bank.data();
}

// Instead of training, as cnn-demo --bank: the loaded bank, checked whole and against the
// training file, is installed at the first tick. Returns an empty text, or why it was refused.
EMSCRIPTEN_KEEPALIVE const char* web_start_from_bank() {
  problem.clear();
  BankDecoding decoding = decode_bank(loaded_bank);
  loaded_bank = {};
  try {
    if (!decoding.bank) throw std::runtime_error("the bank file is not usable: " + decoding.error);
    check_trained_on(*decoding.bank, "the bank file", identify_training_file(TRAINING_FILE),
                     "the training file");
    ready_bank = std::move(decoding.bank);
    finish_training();
  } catch (const std::runtime_error& error) {
    problem = error.what();
  }
  return problem.c_str();
}

// The trained bank as a bank file, as cnn-data train writes it (the generator as training
// left it, whatever Tab drew since); web_bank_size bytes.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_bank_file() {
  trained_bank = encode_bank(
      save_bank(app.bank, identify_training_file(TRAINING_FILE), trained_random_state));
  return trained_bank.data();
}

// A key-down (0 Tab, 1 Enter, 2 Space, anything else another key), then the paint it asks for.
EMSCRIPTEN_KEEPALIVE void web_key(int32_t code) {
  const Key key = code == 0 ? Key::Tab : code == 1 ? Key::Enter : code == 2 ? Key::Space : Key::Other;
  handle_message(app, {MessageKind::KeyDown, key});
  paint_if_invalidated();
}

// In a worker: builds every network in index order, as the native schedule with several jobs
// does, then trains network `index` on the training file, telling the page of each report
// but the last (Module.progress(step, error)); returns the bank file of all of them, this
// one trained (web_bank_size bytes).
EMSCRIPTEN_KEEPALIVE const uint8_t* web_train_network(int32_t index) {
  build_bank(worker_bank);
  {
    // Only this network's records, as bytes: thirteen workers at once on a large file would
    // otherwise each hold the whole file and every sample as floats.
    const std::vector<uint8_t> records = network_records(index, TRAINING_FILE);
    const RecordSamples samples = record_samples(index, records);
    run_training(worker_bank[index], index, samples, [](const ProgressReport& report) {
      if (!report.done) js_progress(report.step, report.error);
    });
  }
  trained_bank = encode_bank(save_bank(worker_bank, identify_training_file(TRAINING_FILE), random_state()));
  return trained_bank.data();
}

// Bytes of the last bank file web_bank_file or web_train_network made.
EMSCRIPTEN_KEEPALIVE int32_t web_bank_size() { return static_cast<int32_t>(trained_bank.size()); }

}  // extern "C"
