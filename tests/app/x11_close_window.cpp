// Asks an X window to close the way a window manager's close button does: a
// WM_DELETE_WINDOW client message. Usage: x11_close_window WINDOW_ID (decimal or 0x hex).
#include "x11_helper_start.h"

int main(int argc, char** argv) {
  const auto [display, window] = start_helper(argc, argv, "x11_close_window");
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
