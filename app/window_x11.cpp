#include "app/window_x11.h"

#include <sys/select.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/frame.h"
#include "draw/text.h"
#include "host/terminal.h"

// Xlib defines short macro names (None, Bool, Status); it comes after every own header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

// How often the window's thread looks whether the training worker is done, between X events.
constexpr int64_t TRAINING_POLL_MS = 50;

constexpr const char* WINDOW_TITLE = "Neural Network CFAR100 B";
constexpr const char* WINDOW_CLASS = "NeuralNetwork";

struct X11Window {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  Atom wm_protocols = 0;
  Atom wm_delete_window = 0;
  int32_t width = 0;  // client area as last configured
  int32_t height = 0;
  std::atomic<bool> invalidated = false;  // also set by the training worker
  int32_t timer_period_ms = 0;            // 0 until the timer is set
  Image frame;              // the paint in progress, then the last one painted
  std::string text;         // the last paint's status text and where it went
  Rect text_rect;
  int32_t exit_code = -1;   // −1 until quit is posted
};

X11Window& window_of(void* window) { return *static_cast<X11Window*>(window); }

// Takes the 8-bit channel into the part of a true-colour pixel that `mask` selects.
unsigned long channel_bits(uint32_t value, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long top = mask >> shift;
  return ((value * top + 127) / 255) << shift;
}

// Size hints with the position, so that a window manager keeps it.
void set_window_pos(void* window, int32_t x, int32_t y, int32_t width, int32_t height) {
  X11Window& w = window_of(window);
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  hints.x = x;
  hints.y = y;
  hints.width = width;
  hints.height = height;
  XSetWMNormalHints(w.display, w.window, &hints);
  XMoveResizeWindow(w.display, w.window, x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
}

// The message loop sends the ticks; only the period is kept.
void set_timer(void* window, int32_t, int32_t period_ms) {
  window_of(window).timer_period_ms = period_ms;
}

// Every paint draws the whole client area, so one flag stands for the update region.
void invalidate_rect(void* window, const Rect&, bool) { window_of(window).invalidated = true; }

// As BeginPaint: the window counts as valid again; the paint starts on a white frame of
// the client size, as the white class background would show.
void begin_paint(void* window) {
  X11Window& w = window_of(window);
  w.invalidated = false;
  w.frame = make_image(w.width, w.height);
}

// The frame sent as one image in the visual's pixel format.
void put_frame(X11Window& w) {
  if (w.frame.width <= 0 || w.frame.height <= 0) return;
  XImage* image = XCreateImage(w.display, w.visual, static_cast<unsigned>(w.depth), ZPixmap, 0,
                               nullptr, static_cast<unsigned>(w.frame.width),
                               static_cast<unsigned>(w.frame.height), 32, 0);
  if (image == nullptr) return;
  image->data = static_cast<char*>(
      std::malloc(static_cast<std::size_t>(image->bytes_per_line) * image->height));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return;
  }
  for (int32_t y = 0; y < w.frame.height; ++y) {
    for (int32_t x = 0; x < w.frame.width; ++x) {
      const uint32_t rgb = w.frame.pixels[static_cast<std::size_t>(y) * w.frame.width + x];
      XPutPixel(image, x, y,
                channel_bits(rgb >> 16 & 0xFF, w.visual->red_mask) |
                    channel_bits(rgb >> 8 & 0xFF, w.visual->green_mask) |
                    channel_bits(rgb & 0xFF, w.visual->blue_mask));
    }
  }
  XPutImage(w.display, w.window, w.gc, image, 0, 0, 0, 0, static_cast<unsigned>(w.frame.width),
            static_cast<unsigned>(w.frame.height));
  XDestroyImage(image);
}

// Stretched in memory, then sent.
void draw_canvas(void* window, const Canvas& canvas, int32_t bitmap_width, int32_t bitmap_height,
                 int32_t dest_width, int32_t dest_height) {
  X11Window& w = window_of(window);
  if (w.frame.width <= 0 || w.frame.height <= 0) return;
  stretch_canvas(w.frame, canvas, bitmap_width, bitmap_height, dest_width, dest_height);
  put_frame(w);
}

// Through cairo on the window itself, with the font and the drawing the headless screen
// uses: black on white, the background filled behind the text like DrawTextA in the
// default opaque mode, the line's top at the rectangle's top.
void draw_text(void* window, const char* text, const Rect& rect) {
  X11Window& w = window_of(window);
  w.text = text;
  w.text_rect = rect;
  if (w.width <= 0 || w.height <= 0) return;
  cairo_surface_t* surface =
      cairo_xlib_surface_create(w.display, w.window, w.visual, w.width, w.height);
  cairo_t* cr = cairo_create(surface);
  draw_status_text(cr, text, rect);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

void end_paint(void* window) { XFlush(window_of(window).display); }

void post_quit(void* window, int32_t exit_code) { window_of(window).exit_code = exit_code; }

// The last paint again, without the handler: for an Expose while the handler trains.
void repaint_last_frame(X11Window& w) {
  put_frame(w);
  const std::string text = w.text;
  draw_text(&w, text.c_str(), w.text_rect);
  XFlush(w.display);
}

// VK_RETURN stands for both Enter keys.
Key key_of(XKeyEvent& event) {
  switch (XLookupKeysym(&event, 0)) {
    case XK_Tab:
      return Key::Tab;
    case XK_Return:
    case XK_KP_Enter:
      return Key::Enter;
    case XK_space:
      return Key::Space;
    default:
      return Key::Other;
  }
}

// One X event as the message Windows would send for it. A size change repaints the whole
// window, as the class styles CS_HREDRAW and CS_VREDRAW ask on Windows.
void dispatch_event(App& app, X11Window& w, XEvent& event) {
  switch (event.type) {
    case ConfigureNotify:
      if (event.xconfigure.width != w.width || event.xconfigure.height != w.height) {
        w.width = event.xconfigure.width;
        w.height = event.xconfigure.height;
        handle_message(app, {MessageKind::Size, Key::Other, w.width, w.height});
        w.invalidated = true;
      }
      return;
    case Expose:
      if (event.xexpose.count == 0) w.invalidated = true;
      return;
    case KeyPress:
      // Windows sends a key with Alt as WM_SYSKEYDOWN, which the handler never sees.
      if ((event.xkey.state & Mod1Mask) == 0)
        handle_message(app, {MessageKind::KeyDown, key_of(event.xkey)});
      return;
    case MappingNotify:
      XRefreshKeyboardMapping(&event.xmapping);
      return;
    case ClientMessage:
      if (event.xclient.message_type == w.wm_protocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == w.wm_delete_window) {
        handle_message(app, {MessageKind::Destroy});
        XDestroyWindow(w.display, w.window);
      }
      return;
    default:
      return;
  }
}

// Blocks until the X connection has input or `timeout_ms` passes (forever when negative).
void wait_for_input(Display* display, int64_t timeout_ms) {
  const int fd = ConnectionNumber(display);
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  timeval timeout{static_cast<time_t>(timeout_ms / 1000),
                  static_cast<suseconds_t>(timeout_ms % 1000 * 1000)};
  select(fd + 1, &readable, nullptr, nullptr, timeout_ms < 0 ? nullptr : &timeout);
}

// Closing the window while it trains ends the program at once, as closing it does
// otherwise, with status 0: the progress lines out so far are flushed whole (stdout's lock
// keeps a line from being cut), and the worker ends with the process.
[[noreturn]] void exit_during_training() {
  std::fflush(stdout);
  if (is_terminal(2)) std::fputc('\n', stderr);  // after a display line drawn in place
  std::fflush(stderr);
  std::_Exit(0);
}

// The first tick, whose handler trains every network, runs on a worker thread while this
// thread keeps answering the X server: an Expose repaints the last frame, a close ends the
// program, and every other event waits, in order, for the handler, which is never entered
// twice. Once the worker is done, a failure it met is thrown here and the waiting events go
// to the handler as if they had just come.
//
// The worker is handed the training tick alone, not the app: its one way to the window is
// the repaint request, whose invalidate_rect only sets an atomic flag, so it never calls
// Xlib, which this thread is calling meanwhile.
void train_while_serving(App& app, X11Window& w) {
  std::atomic<bool> finished = false;
  std::exception_ptr failure;
  const TrainingTick tick = training_tick(app);
  std::thread worker([&tick, &failure, &finished] {
    try {
      run_training_tick(tick);
    } catch (...) {
      failure = std::current_exception();
    }
    finished = true;
  });
  std::deque<XEvent> waiting;
  while (!finished) {
    if (XPending(w.display) == 0) {
      wait_for_input(w.display, TRAINING_POLL_MS);
      continue;
    }
    XEvent event;
    XNextEvent(w.display, &event);
    switch (event.type) {
      case Expose:
        if (event.xexpose.count == 0) repaint_last_frame(w);
        break;
      case ClientMessage:
        if (event.xclient.message_type == w.wm_protocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == w.wm_delete_window)
          exit_during_training();
        break;
      case MappingNotify:
        XRefreshKeyboardMapping(&event.xmapping);
        break;
      default:
        waiting.push_back(event);
    }
  }
  worker.join();
  if (failure) std::rethrow_exception(failure);
  for (XEvent& event : waiting) dispatch_event(app, w, event);
}

// Messages in the order Windows delivers them: input first, then a paint when something
// was invalidated, then the timer. The first tick comes only after the first paint, as
// UpdateWindow paints before the message loop starts.
void run_loop(App& app, X11Window& w) {
  bool painted = false;
  Clock::time_point next_tick{};
  while (w.exit_code < 0) {
    if (XPending(w.display) > 0) {
      XEvent event;
      XNextEvent(w.display, &event);
      dispatch_event(app, w, event);
      continue;
    }
    if (w.invalidated) {
      handle_message(app, {MessageKind::Paint});
      if (!painted) next_tick = Clock::now() + std::chrono::milliseconds(w.timer_period_ms);
      painted = true;
      continue;
    }
    if (!painted || w.timer_period_ms <= 0) {
      wait_for_input(w.display, -1);
      continue;
    }
    const auto now = Clock::now();
    if (now >= next_tick) {
      if (app.state.trained)
        handle_message(app, {MessageKind::Timer});
      else
        train_while_serving(app, w);
      next_tick = Clock::now() + std::chrono::milliseconds(w.timer_period_ms);
      continue;
    }
    wait_for_input(w.display,
                   std::chrono::ceil<std::chrono::milliseconds>(next_tick - now).count());
  }
}

}  // namespace

// The window is created 1 × 1 and placed by the handler's create message, before it is
// mapped, as CreateWindowExA sends WM_CREATE before ShowWindow.
int run_x11(App& app) {
  try {
    check_text_font();
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "cnn-demo: %s\n", error.what());
    return 1;
  }
  X11Window w;
  w.display = XOpenDisplay(nullptr);
  if (w.display == nullptr) {
    const char* name = std::getenv("DISPLAY");
    const bool named = name != nullptr && name[0] != '\0';
    std::fprintf(stderr,
                 "cnn-demo: cannot open the X display%s%s%s; run \"cnn-demo --headless\" "
                 "to train and use the program without one (see --help)\n",
                 named ? " \"" : " ($DISPLAY is not set)", named ? name : "", named ? "\"" : "");
    return 1;
  }
  const int screen = DefaultScreen(w.display);
  w.visual = DefaultVisual(w.display, screen);
  w.depth = DefaultDepth(w.display, screen);
  if (w.visual->c_class != TrueColor) {
    std::fprintf(stderr, "cnn-demo: the X display has no true-colour default visual; "
                         "run \"cnn-demo --headless\" instead\n");
    XCloseDisplay(w.display);
    return 1;
  }

  XSetWindowAttributes attributes{};
  attributes.background_pixel = WhitePixel(w.display, screen);
  attributes.event_mask = ExposureMask | KeyPressMask | StructureNotifyMask;
  w.window = XCreateWindow(w.display, RootWindow(w.display, screen), 0, 0, 1, 1, 0, w.depth,
                           InputOutput, w.visual, CWBackPixel | CWEventMask, &attributes);

  XStoreName(w.display, w.window, WINDOW_TITLE);
  const Atom net_wm_name = XInternAtom(w.display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(w.display, "UTF8_STRING", False);
  XChangeProperty(w.display, w.window, net_wm_name, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(WINDOW_TITLE),
                  static_cast<int>(std::strlen(WINDOW_TITLE)));
  XClassHint class_hint{const_cast<char*>("cnn-demo"), const_cast<char*>(WINDOW_CLASS)};
  XSetClassHint(w.display, w.window, &class_hint);
  XWMHints wm_hints{};
  wm_hints.flags = InputHint | StateHint;
  wm_hints.input = True;
  wm_hints.initial_state = NormalState;
  XSetWMHints(w.display, w.window, &wm_hints);
  w.wm_protocols = XInternAtom(w.display, "WM_PROTOCOLS", False);
  w.wm_delete_window = XInternAtom(w.display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(w.display, w.window, &w.wm_delete_window, 1);
  XDefineCursor(w.display, w.window, XCreateFontCursor(w.display, XC_left_ptr));

  w.gc = XCreateGC(w.display, w.window, 0, nullptr);

  app.services = {&w,          set_window_pos, set_timer, invalidate_rect, begin_paint,
                  draw_canvas, draw_text,      end_paint, post_quit};
  handle_message(app, {MessageKind::Create});
  XMapWindow(w.display, w.window);
  run_loop(app, w);

  XFreeGC(w.display, w.gc);
  XCloseDisplay(w.display);
  return w.exit_code;
}
