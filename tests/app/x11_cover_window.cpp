// Covers an X window with another one for a moment and uncovers it again, so the server
// asks it to repaint what it had shown (an Expose). Usage: x11_cover_window WINDOW_ID.
#include <chrono>
#include <thread>

#include "x11_helper_start.h"

int main(int argc, char** argv) {
  const auto [display, window] = start_helper(argc, argv, "x11_cover_window");
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    std::fprintf(stderr, "x11_cover_window: no window %lu\n", window);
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
