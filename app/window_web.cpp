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
#include "classifier/bank.h"
#include "classifier/bank_file.h"
#include "classifier/bank_store.h"
#include "classifier/build_network.h"
#include "dataset/labels.h"
#include "classifier/evaluation.h"
#include "figures/kernel_colours.h"
#include "classifier/training/ordered_output.h"
#include "classifier/training/parallel_schedule.h"
#include "classifier/training/run_training.h"
#include "classifier/training/training_display.h"
#include "classifier/training/training_steps.h"
#include "classifier/verdict.h"
#include "dataset/training_file_warning.h"
#include "dataset/record_samples.h"
#include "net/conv.h"
#include "net/random.h"
#include "picture/picture_scale.h"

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

RgbaPicture own_picture;            // the page's picture, until it is named
std::vector<double> picture_figures;
std::vector<uint8_t> chosen_file;   // a test file, or any file to warn about
std::vector<double> evaluation_figures;
std::string warnings_text;
std::vector<uint8_t> kernel_pixels;
std::vector<double> record_numbers;   // of one network's records, for its worker
std::vector<uint8_t> worker_records;  // in a worker: its network's records

// Figures of a ranked stage: how many, then class and percent of each, best first.
void append_ranked(std::vector<double>& figures, const std::vector<RankedClass>& classes) {
  figures.push_back(static_cast<double>(classes.size()));
  for (const RankedClass& c : classes) {
    figures.push_back(c.index);
    figures.push_back(c.percent);
  }
}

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

// Paints the screen as the handler does, its canvas with `text` in the status text's place,
// without a paint's status line in the log: the page's words before any file is chosen,
// while the log keeps the native program's first status line. The handler's next paint
// (training starting) replaces them.
EMSCRIPTEN_KEEPALIVE void web_paint_words(const char* text) {
  js_draw_canvas(app.state.canvas.bytes.data(), app.state.bitmap_width, app.state.bitmap_height,
                 app.state.client_width, app.state.client_height);
  js_draw_text(text, app.state.text_rect.left, app.state.text_rect.top, app.state.text_rect.right,
               app.state.text_rect.bottom);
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

// Where the page copies a picture of width × height pixels, four bytes each (red, green,
// blue, alpha, rows from the top, not premultiplied), for web_name_picture.
EMSCRIPTEN_KEEPALIVE uint8_t* web_picture_pixels(int32_t width, int32_t height) {
  own_picture.width = width;
  own_picture.height = height;
  own_picture.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  return own_picture.rgba.data();
}

// The picture made into the screen's canvas as cnn-data classify makes a decoded file
// (transparency over white, the project's scaling to 32 × 32), then named as Enter names
// the canvas (its note and status line included: the log shows what cnn-demo would print
// for Enter on that canvas), and painted. Returns its figures, as classify --top 5 --json
// gives them: the coarse class and fine class chosen (−1: none), the coarse network's count
// of ranked classes then class and percent of each, best first, then the same for the
// chosen coarse class's fine network (a count of 0 when none). Nothing is done before the
// networks are trained: a count of 0 and classes −1.
EMSCRIPTEN_KEEPALIVE const double* web_name_picture() {
  constexpr int32_t TOP = 5;
  picture_figures.assign({-1, -1});
  if (!app.state.trained) {
    picture_figures.insert(picture_figures.end(), {0, 0});
    return picture_figures.data();
  }
  clear_canvas(app.state.canvas);
  picture_to_canvas(own_picture, app.state.canvas);
  own_picture = {};
  const Verdict verdict = classify_canvas(app.bank, app.state.canvas, TOP);
  picture_figures = {static_cast<double>(verdict.result.coarse),
                     static_cast<double>(verdict.result.fine)};
  append_ranked(picture_figures, verdict.coarse);
  append_ranked(picture_figures, verdict.fine);
  handle_message(app, {MessageKind::KeyDown, Key::Enter});
  paint_if_invalidated();
  return picture_figures.data();
}

// The name of coarse class `coarse` (fine −1) or of fine class `fine` of it.
EMSCRIPTEN_KEEPALIVE const char* web_class_name(int32_t coarse, int32_t fine) {
  return fine < 0 ? coarse_name(coarse) : label_name(coarse, fine);
}

// The published CIFAR-100 fine label (0..99) of fine class `fine` of coarse class `coarse`,
// as classify --json's fine_label; −1 for none.
EMSCRIPTEN_KEEPALIVE int32_t web_published_label(int32_t coarse, int32_t fine) {
  return published_label(coarse, fine);
}

// Where the page copies a file of `size` bytes for web_file_warnings or web_evaluate.
EMSCRIPTEN_KEEPALIVE uint8_t* web_chosen_file(int32_t size) {
  chosen_file.assign(static_cast<std::size_t>(size), 0);
  return chosen_file.data();
}

// The chosen file's warnings (training_file_warnings, naming it `name`), one a line; empty
// when there is none. The training file is at /data/train.bin: `training` takes it instead
// of the chosen file.
EMSCRIPTEN_KEEPALIVE const char* web_file_warnings(bool training, const char* name) {
  warnings_text.clear();
  // The training file is read a piece at a time: the module's memory never shrinks, so a
  // copy of it here would stay for the page's life.
  const std::vector<std::string> warnings =
      training ? training_file_warnings_of(TRAINING_FILE, name) : training_file_warnings(name, chosen_file);
  for (const std::string& warning : warnings) warnings_text += warning + "\n";
  return warnings_text.c_str();
}

// The chosen test file's evaluation by the trained bank, with evaluate's own code, as
// cnn-data evaluate reports it. Figures: pictures, coarse right, fine right (end to end),
// then the chance levels in percent of the coarse, fine-given-coarse and end-to-end
// questions, then confusion[true][predicted] row by row (20 × 20), then the pictures of each
// true coarse class whose coarse stage chose nothing (20). Null when the bank is not yet
// trained or the file has warnings (web_file_warnings(false) says which): evaluate refuses
// such files too. The screen and the log are left as they were.
EMSCRIPTEN_KEEPALIVE const double* web_evaluate() {
  if (!app.state.trained || !training_file_warnings("", chosen_file).empty()) return nullptr;
  ConfidenceTable table{};
  const Evaluation e = evaluate(app.bank, chosen_file, table);
  evaluation_figures = {static_cast<double>(e.pictures), static_cast<double>(coarse_right_total(e)),
                        static_cast<double>(fine_right_total(e)), 100.0 / COARSE_CLASSES,
                        100.0 / FINE_PER_COARSE, 100.0 / (COARSE_CLASSES * FINE_PER_COARSE)};
  for (const auto& row : e.confusion)
    for (int64_t count : row) evaluation_figures.push_back(static_cast<double>(count));
  for (int64_t count : e.no_coarse_answer) evaluation_figures.push_back(static_cast<double>(count));
  return evaluation_figures.data();
}

// The learned kernels of the 21 networks as RGBA pixels, with kernels.png's colours
// (kernel_colours.h): network 0 to 20, each its 8 kernels in order, each 5 rows of 5 pixels
// from the top left, 4 bytes a pixel (alpha 255): 21 × 8 × 25 × 4 bytes. Grey before the
// networks are built.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_kernels() {
  kernel_pixels.clear();
  for (const Network& network : app.bank) {
    const float largest = largest_kernel_weight(network);
    for (int32_t k = 0; k < CONV_KERNELS; ++k)
      for (int32_t j = 0; j < CONV_WINDOW; ++j)
        for (int32_t i = 0; i < CONV_WINDOW; ++i) {
          std::array<uint8_t, 3> colour{128, 128, 128};
          if (!network.layers.empty())
            colour = kernel_colour(static_cast<const ConvLayer&>(*network.layers.front()).kernels[k],
                                   i, j, largest);
          kernel_pixels.insert(kernel_pixels.end(), {colour[0], colour[1], colour[2], 255});
        }
  }
  return kernel_pixels.data();
}

// The largest |weight| of network `index`'s kernels, the M that full colour stands for.
EMSCRIPTEN_KEEPALIVE float web_kernel_largest(int32_t index) {
  return largest_kernel_weight(app.bank[index]);
}

// A key-down (0 Tab, 1 Enter, 2 Space, anything else another key), then the paint it asks for.
EMSCRIPTEN_KEEPALIVE void web_key(int32_t code) {
  const Key key = code == 0 ? Key::Tab : code == 1 ? Key::Enter : code == 2 ? Key::Space : Key::Other;
  handle_message(app, {MessageKind::KeyDown, key});
  paint_if_invalidated();
}

// The numbers of the records network `index` trains on, in file order (web_record_count
// of them): the page hands that network's worker those records alone, not the whole file.
EMSCRIPTEN_KEEPALIVE const double* web_network_records(int32_t index) {
  const std::vector<int64_t> numbers = network_record_numbers(index, TRAINING_FILE);
  record_numbers.assign(numbers.begin(), numbers.end());
  return record_numbers.data();
}

EMSCRIPTEN_KEEPALIVE int32_t web_record_count() { return static_cast<int32_t>(record_numbers.size()); }

// In a worker: where the page copies the `size` bytes of the records its network trains on.
EMSCRIPTEN_KEEPALIVE uint8_t* web_worker_records(int32_t size) {
  worker_records.assign(static_cast<std::size_t>(size), 0);
  return worker_records.data();
}

// In a worker: builds every network in index order, as the native schedule with several jobs
// does, then trains network `index` on its records (web_worker_records; record_samples takes
// every one of them, in order), telling the page of each report but the last
// (Module.progress(step, error)); returns the bank file of all of them, this one trained
// (web_bank_size bytes). The bank names no training file: the page's module, which holds
// the file, gathers the workers' banks.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_train_network(int32_t index) {
  build_bank(worker_bank);
  {
    // The records stay bytes: each step makes its one sample from its record, as natively.
    const RecordSamples samples = record_samples(index, worker_records);
    run_training(worker_bank[index], index, samples, [](const ProgressReport& report) {
      if (!report.done) js_progress(report.step, report.error);
    });
  }
  worker_records = {};
  trained_bank = encode_bank(save_bank(worker_bank, TrainingIdentity{}, random_state()));
  return trained_bank.data();
}

// Bytes of the last bank file web_bank_file or web_train_network made.
EMSCRIPTEN_KEEPALIVE int32_t web_bank_size() { return static_cast<int32_t>(trained_bank.size()); }

}  // extern "C"
