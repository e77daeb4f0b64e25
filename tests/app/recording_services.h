// A stand-in for the window services that records every call as one line of text, and
// keeps the last canvas it was asked to draw.
#pragma once

#include <string>
#include <vector>

#include "app/window_services.h"

struct Recording {
  std::vector<std::string> calls;
  Canvas drawn_canvas{};
};

// Services whose every call appends to `recording`.
WindowServices recording_services(Recording& recording);

// "left top right bottom"
std::string rect_text(const Rect& rect);
