#include "app/handler.h"

#include "app/key_notes.h"
#include "app/status_text.h"
#include "dataset/random_picture.h"

namespace {

void tell(const App& app, const std::string& line) {
  if (app.tell) app.tell(line);
}

// Commands repaint the status line without erasing; text_rect is the whole client area
// after the first size message.
void invalidate_text(App& app) {
  app.services.invalidate_rect(app.services.window, app.state.text_rect, false);
}

void on_timer(App& app) {
  if (app.state.trained) return;
  run_training_tick(training_tick(app));
}

// Tab shows a random training picture, Enter classifies the canvas once trained, Space
// clears it; any other key does nothing.
void on_key(App& app, Key key) {
  switch (key) {
    case Key::Tab: {
      const ShownPicture shown = show_random_picture(app.state.canvas, app.file);
      if (shown.record >= 0) app.state.shown = shown;  // else the canvas is as it was
      tell(app, tab_note(shown, app.file));
      invalidate_text(app);
      return;
    }
    case Key::Enter: {
      if (!app.state.trained) return;
      app.state.coarse_result = -1;
      app.state.fine_result = -1;
      const ClassResult result = classify_two_stage(app.bank, app.state.canvas, app.table);
      app.state.coarse_result = result.coarse;
      app.state.fine_result = result.fine;
      tell(app, enter_note(app.bank, result));
      invalidate_text(app);
      return;
    }
    case Key::Space:
      // No invalidation: the white canvas shows at the next repaint, whatever causes it.
      clear_canvas(app.state.canvas);
      app.state.shown = {};
      return;
    case Key::Other:
      return;
  }
}

// Status text first, then the canvas stretched over the whole client area, then the text
// over it at the top left.
void on_paint(App& app) {
  char text[STATUS_TEXT_BYTES];
  format_status(app.state, app.table, text, sizeof text);
  const WindowServices& services = app.services;
  services.begin_paint(services.window);
  services.draw_canvas(services.window, app.state.canvas, app.state.bitmap_width,
                       app.state.bitmap_height, app.state.client_width, app.state.client_height);
  services.draw_text(services.window, text, app.state.text_rect);
  services.end_paint(services.window);
}

}  // namespace

TrainingTick training_tick(App& app) {
  return {app.state, app.bank, app.file, app.jobs, app.train, app.tell,
          {app.services.window, app.services.invalidate_rect}};
}

// The whole training runs inside the first tick; each finished network asks for the
// status line again, which only takes effect once this message returns.
void run_training_tick(const TrainingTick& tick) {
  tick.train(
      tick.bank,
      [&tick](int32_t) {
        tick.state.trained_count += 1;
        tick.repaint.invalidate_rect(tick.repaint.window, tick.state.text_rect, false);
      },
      tick.file, tick.jobs, {});
  tick.state.trained = true;
  if (tick.tell) tick.tell(key_hint());
}

// One case per message kind; the sizes, identifiers and periods are the window's fixed
// ones (header constants).
void handle_message(App& app, const Message& message) {
  const WindowServices& services = app.services;
  switch (message.kind) {
    case MessageKind::Create:
      clear_canvas(app.state.canvas);
      app.state.bitmap_width = CANVAS_SIDE;
      app.state.bitmap_height = CANVAS_SIDE;
      services.set_window_pos(services.window, WINDOW_X, WINDOW_Y, WINDOW_WIDTH, WINDOW_HEIGHT);
      services.set_timer(services.window, TIMER_ID, TIMER_PERIOD_MS);
      return;
    case MessageKind::Destroy:
      services.post_quit(services.window, 0);
      return;
    case MessageKind::Size:
      app.state.client_width = message.width;
      app.state.client_height = message.height;
      app.state.text_rect.right = message.width;
      app.state.text_rect.bottom = message.height;
      return;
    case MessageKind::Paint:
      on_paint(app);
      return;
    case MessageKind::KeyDown:
      on_key(app, message.key);
      return;
    case MessageKind::Timer:
      on_timer(app);
      return;
  }
}
