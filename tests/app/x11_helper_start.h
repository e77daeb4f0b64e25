// The start that the X11 test helpers share: one argument, a window id (decimal or 0x hex),
// and the display named by $DISPLAY. Exits with a message (status 2 for a bad command line,
// 1 without a display) when either is missing.
#pragma once

#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>

struct HelperStart {
  Display* display;
  Window window;
};

inline HelperStart start_helper(int argc, char** argv, const char* name) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s WINDOW_ID\n", name);
    std::exit(2);
  }
  char* end = nullptr;
  const Window window = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0') {
    std::fprintf(stderr, "%s: bad window id '%s'\n", name, argv[1]);
    std::exit(2);
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot open the X display\n", name);
    std::exit(1);
  }
  return {display, window};
}
