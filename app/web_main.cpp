// cnn-demo in a web page, compiled to WebAssembly: the window's handler drawing into a canvas
// element (web/demo.js), and the training of one network inside a web worker
// (web/train-worker.js). The page trains in workers so that it never freezes; the networks
// they return are installed at the first timer tick, which the page sends once all are back.
#include <emscripten.h>

#include <array>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "app/handler.h"
#include "app/web_network_state.h"
#include "classifier/training_display.h"
#include "classifier/training_steps.h"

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
EM_JS(void, js_progress_line, (const char* line, int32_t length),
      { Module.progressLine(UTF8ToString(line, length)); });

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
std::array<std::vector<float>, NETWORK_COUNT> returned_states;  // from the workers

// The first tick's training, for networks the workers have trained: every network is built
// in index order, drawing the initial weights as the native schedule does, so the
// generator stands where it would after training; then each takes its trained state.
void install_returned_networks(NetworkBank& bank, const std::function<void(int32_t index)>& after_each,
                               const std::filesystem::path&, int32_t) {
  build_bank(bank);
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) {
    // A state of another shape is no network of this build: nothing to recover from.
    if (static_cast<int64_t>(returned_states[index].size()) != network_state_size(bank[index]))
      std::abort();
    restore_network_state(bank[index], returned_states[index].data());
    returned_states[index] = {};
    after_each(index);
  }
}

// The paint a window would get once nothing else waits.
void paint_if_invalidated() {
  if (screen.invalidated) handle_message(app, {MessageKind::Paint});
}

// The worker's one network and what it learned.
NetworkBank worker_bank;
std::vector<float> trained_state;

std::array<double, NETWORK_COUNT> planned_steps{};
std::string display_text;

}  // namespace

extern "C" {

// Creation, the first size message and the first paint, as the window gets them.
EMSCRIPTEN_KEEPALIVE void web_start() {
  app.services = {&screen,     set_window_pos, set_timer, invalidate_rect, begin_paint,
                  draw_canvas, draw_text,      end_paint, post_quit};
  app.train = install_returned_networks;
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

// The native training display's line for these figures.
EMSCRIPTEN_KEEPALIVE const char* web_progress_text(int32_t networks_done, double steps_done,
                                                   double steps_total, double seconds_taken) {
  display_text = progress_text(networks_done, static_cast<int64_t>(steps_done),
                               static_cast<int64_t>(steps_total), seconds_taken);
  return display_text.c_str();
}

// Where the page copies the `size` floats of state a worker returned for network `index`.
EMSCRIPTEN_KEEPALIVE float* web_returned_state(int32_t index, int32_t size) {
  returned_states[index].resize(static_cast<std::size_t>(size));
  return returned_states[index].data();
}

// The first timer tick, once every network's state is back: installs them, then the paint
// it asks for.
EMSCRIPTEN_KEEPALIVE void web_finish_training() {
  handle_message(app, {MessageKind::Timer});
  paint_if_invalidated();
}

// A key-down (0 Tab, 1 Enter, 2 Space, anything else another key), then the paint it asks for.
EMSCRIPTEN_KEEPALIVE void web_key(int32_t code) {
  const Key key = code == 0 ? Key::Tab : code == 1 ? Key::Enter : code == 2 ? Key::Space : Key::Other;
  handle_message(app, {MessageKind::KeyDown, key});
  paint_if_invalidated();
}

// In a worker: builds every network in index order, as the native schedule with several jobs
// does, then trains network `index` on the training file with its progress lines; returns
// where its learned state is (web_trained_state_size floats).
EMSCRIPTEN_KEEPALIVE const float* web_train_network(int32_t index) {
  build_bank(worker_bank);
  {
    const std::vector<Sample> samples = load_samples(index, TRAINING_FILE);
    run_training(worker_bank[index], samples, [](std::string_view line) {
      js_progress_line(line.data(), static_cast<int32_t>(line.size()));
    });
  }
  trained_state = network_state(worker_bank[index]);
  return trained_state.data();
}

EMSCRIPTEN_KEEPALIVE int32_t web_trained_state_size() { return static_cast<int32_t>(trained_state.size()); }

}  // extern "C"
