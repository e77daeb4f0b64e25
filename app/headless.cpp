#include "app/headless.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "app/frame.h"
#include "app/png_file.h"

namespace {

struct HeadlessScreen {
  Frame frame;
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
  draw_text(screen.frame, text, rect);
  screen.status = text;
}

// One line per paint, flushed so it keeps its place among the progress lines.
void end_paint(void* window) {
  std::printf("status: %s\n", screen_of(window).status);
  std::fflush(stdout);
}

void post_quit(void* window, int32_t exit_code) { screen_of(window).exit_code = exit_code; }

// The paint Windows would send once the queue is empty, when anything was invalidated.
void paint_if_invalidated(App& app, HeadlessScreen& screen) {
  if (screen.invalidated) handle_message(app, {MessageKind::Paint});
}

// Written beside the target and renamed over it, so a failed run leaves an earlier
// screenshot as it was.
std::filesystem::path temporary_path(const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  return temporary;
}

// The frame as PNG into the temporary file, renamed over `path` once complete; on any
// failure the temporary file is removed and `path` is left as it was.
bool save_screenshot(const Frame& frame, const std::filesystem::path& path) {
  const std::filesystem::path temporary = temporary_path(path);
  std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = write_png(file, frame);
  const bool closed = std::fclose(file) == 0;
  std::error_code error;
  if (written && closed) {
    std::filesystem::rename(temporary, path, error);
    if (!error) return true;
  }
  std::filesystem::remove(temporary, error);
  return false;
}

}  // namespace

// Whether the screenshot's temporary file can be made is tried before training, so a bad
// path is reported at once rather than after the whole training; the file is made again
// only at the end, so an interrupted run leaves nothing behind.
int run_headless(App& app, const Options& options) {
  const std::filesystem::path shot_temporary = temporary_path(options.screenshot);
  if (!options.screenshot.empty()) {
    std::FILE* probe = std::fopen(shot_temporary.string().c_str(), "wb");
    if (probe == nullptr) {
      std::fprintf(stderr, "cnn-demo: cannot write %s: %s\n", shot_temporary.string().c_str(),
                   std::strerror(errno));
      return 1;
    }
    std::fclose(probe);
    std::error_code error;
    std::filesystem::remove(shot_temporary, error);
  }

  HeadlessScreen screen;
  screen.frame = make_frame(HEADLESS_CLIENT_WIDTH, HEADLESS_CLIENT_HEIGHT);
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

  if (!options.screenshot.empty() && !save_screenshot(screen.frame, options.screenshot)) {
    std::fprintf(stderr, "cnn-demo: cannot write the screenshot %s\n",
                 options.screenshot.string().c_str());
    return 1;
  }
  return screen.exit_code;
}
