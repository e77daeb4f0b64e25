// Covers an X window with another one for a moment and uncovers it again, so the server
// asks it to repaint what it had shown (an Expose). Usage: x11_cover_window WINDOW_ID.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <X11/Xlib.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: x11_cover_window WINDOW_ID\n");
    return 2;
  }
  char* end = nullptr;
  const Window window = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0') {
    std::fprintf(stderr, "x11_cover_window: bad window id '%s'\n", argv[1]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11_cover_window: cannot open the X display\n");
    return 1;
  }
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    std::fprintf(stderr, "x11_cover_window: no window %s\n", argv[1]);
    return 1;
  }
  int x = 0, y = 0;
  Window child;
  const Window root = DefaultRootWindow(display);
  XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
  // Override-redirect: placed exactly over the window, whatever a window manager would do;
  // black, so that a window that is not repainted shows what it got instead.
  XSetWindowAttributes cover_attributes{};
  cover_attributes.override_redirect = True;
  cover_attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
  const Window cover = XCreateWindow(
      display, root, x, y, static_cast<unsigned>(attributes.width),
      static_cast<unsigned>(attributes.height), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWOverrideRedirect | CWBackPixel, &cover_attributes);
  XMapRaised(display, cover);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  XDestroyWindow(display, cover);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
