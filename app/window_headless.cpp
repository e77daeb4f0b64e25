#include "app/window_headless.h"

#include <cstdio>
#include <stdexcept>

#include "app/frame.h"
#include "draw/image_drawing.h"
#include "draw/png_write.h"
#include "draw/text.h"
#include "io/atomic_file.h"
#include "io/printable_text.h"
#include "io/standard_output.h"

namespace {

struct HeadlessScreen {
  Image frame;
  bool invalidated = false;
  const char* status = "";  // the text of the paint in progress
  int32_t exit_code = -1;   // −1 until quit is posted
};

HeadlessScreen& screen_of(void* window) { return *static_cast<HeadlessScreen*>(window); }

// The client area stays the fixed headless one whatever size is asked for.
void set_window_pos(void*, int32_t, int32_t, int32_t, int32_t) {}

// Ticks are sent by run_headless itself.
void set_timer(void*, int32_t, int32_t) {}

void invalidate_rect(void* window, const Rect&, bool) { screen_of(window).invalidated = true; }

// As BeginPaint: the client area counts as valid again.
void begin_paint(void* window) { screen_of(window).invalidated = false; }

void draw_canvas(void* window, const Canvas& canvas, int32_t bitmap_width, int32_t bitmap_height,
                 int32_t dest_width, int32_t dest_height) {
  stretch_canvas(screen_of(window).frame, canvas, bitmap_width, bitmap_height, dest_width,
                 dest_height);
}

// Drawn into the frame and kept for the status line that end_paint prints.
void draw_text(void* window, const char* text, const Rect& rect) {
  HeadlessScreen& screen = screen_of(window);
  draw_status_text(draw_into(screen.frame).get(), text, rect);
  screen.status = text;
}

// One line per paint, flushed so it keeps its place among the progress lines.
void end_paint(void* window) {
  std::printf("status: %s\n", screen_of(window).status);
  flush_standard_output();
}

void post_quit(void* window, int32_t exit_code) { screen_of(window).exit_code = exit_code; }

// The paint Windows would send once the queue is empty, when anything was invalidated.
void paint_if_invalidated(App& app, HeadlessScreen& screen) {
  if (screen.invalidated) handle_message(app, {MessageKind::Paint});
}

}  // namespace

// A screenshot that cannot be written, or a missing font, is reported before training,
// not after it.
int run_headless(App& app, const Options& options) {
  try {
    check_text_font();
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "cnn-demo: %s\n", printable_text(error.what()).c_str());
    return 1;
  }
  if (!options.screenshot.empty()) {
    try {
      check_not_input(app.file, options.screenshot);
      // A bank there is loaded; one still to be trained is saved, a second output.
      std::error_code error;
      if (std::filesystem::exists(options.bank, error))
        check_not_input(options.bank, options.screenshot);
      else
        check_distinct_outputs(
            {{options.bank, "the bank"}, {options.screenshot, "the screenshot"}});
      check_output_file(options.screenshot);
    } catch (const std::runtime_error& error) {
      std::fprintf(stderr, "cnn-demo: cannot write the screenshot: %s\n",
                   printable_text(error.what()).c_str());
      return 1;
    }
  }

  HeadlessScreen screen;
  screen.frame = make_image(HEADLESS_CLIENT_WIDTH, HEADLESS_CLIENT_HEIGHT);
  app.services = {&screen,     set_window_pos, set_timer, invalidate_rect, begin_paint,
                  draw_canvas, draw_text,      end_paint, post_quit};

  handle_message(app, {MessageKind::Create});
  handle_message(app, {MessageKind::Size, Key::Other, HEADLESS_CLIENT_WIDTH, HEADLESS_CLIENT_HEIGHT});
  handle_message(app, {MessageKind::Paint});
  handle_message(app, {MessageKind::Timer});
  paint_if_invalidated(app, screen);
  for (Key key : options.keys) {
    handle_message(app, {MessageKind::KeyDown, key});
    paint_if_invalidated(app, screen);
  }
  handle_message(app, {MessageKind::Destroy});

  if (!options.screenshot.empty()) {
    try {
      write_png(options.screenshot, screen.frame);
    } catch (const std::runtime_error& error) {
      std::fprintf(stderr, "cnn-demo: cannot write the screenshot: %s\n",
                   printable_text(error.what()).c_str());
      return 1;
    }
  }
  return screen.exit_code;
}
