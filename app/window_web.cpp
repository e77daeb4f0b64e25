// cnn-demo in a web page, compiled to WebAssembly: the window's handler drawing into a canvas
// element (web/demo.js). The page trains in web workers so that it never freezes
// (app/web_training.cpp, app/web_worker_training.cpp); the networks they return, or a bank
// file's (app/web_bank.cpp), are installed at the first timer tick, which the page sends once
// they are there.
#include <emscripten.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/web_page.h"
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
std::optional<SavedBank> ready_bank;  // what the first tick installs
uint32_t random_state_once_trained = 0;

// The first tick's training when the networks are trained already, by the workers or in a
// bank file.
void install_ready_bank(NetworkBank& bank, const std::function<void(int32_t index)>& after_each,
                        const std::filesystem::path&, int32_t, std::span<const uint8_t>) {
  restore_bank(*ready_bank, bank);
  ready_bank.reset();
  random_state_once_trained = random_state();
  for (int32_t index = 0; index < NETWORK_COUNT; ++index) after_each(index);
}

}  // namespace

App& page_app() { return app; }

void paint_if_invalidated() {
  if (screen.invalidated) handle_message(app, {MessageKind::Paint});
}

void install_at_first_tick(SavedBank bank) {
  ready_bank = std::move(bank);
  handle_message(app, {MessageKind::Timer});
  paint_if_invalidated();
}

uint32_t trained_random_state() { return random_state_once_trained; }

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

// A key-down (0 Tab, 1 Enter, 2 Space, anything else another key), then the paint it asks for.
EMSCRIPTEN_KEEPALIVE void web_key(int32_t code) {
  const Key key = code == 0 ? Key::Tab : code == 1 ? Key::Enter : code == 2 ? Key::Space : Key::Other;
  handle_message(app, {MessageKind::KeyDown, key});
  paint_if_invalidated();
}

}  // extern "C"
