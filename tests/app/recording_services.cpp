/*
 * Builds window services that turn each call into a line of text, so tests can compare calls and
 * their order as strings. The recording's address travels as the services' window pointer and
 * comes back as the first argument of every call. The recording must therefore outlive the
 * services and stay at its address.
 */
#include "recording_services.h"

namespace {

// The cast is valid only for the pointer that recording_services stored in window.
Recording& recording_of(void* window) { return *static_cast<Recording*>(window); }

void add(void* window, std::string call) { recording_of(window).calls.push_back(std::move(call)); }

}  // namespace

std::string rect_text(const Rect& rect) {
  return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
         std::to_string(rect.right) + " " + std::to_string(rect.bottom);
}

// Each service writes its name and arguments in call order.
WindowServices recording_services(Recording& recording) {
  WindowServices services;
  services.window = &recording;
  services.set_window_pos = [](void* w, int32_t x, int32_t y, int32_t width, int32_t height) {
    add(w, "set_window_pos " + std::to_string(x) + " " + std::to_string(y) + " " +
               std::to_string(width) + " " + std::to_string(height));
  };
  services.set_timer = [](void* w, int32_t id, int32_t period_ms) {
    add(w, "set_timer " + std::to_string(id) + " " + std::to_string(period_ms));
  };
  services.invalidate_rect = [](void* w, const Rect& rect, bool erase) {
    add(w, "invalidate_rect " + rect_text(rect) + (erase ? " erase" : " keep"));
  };
  services.begin_paint = [](void* w) { add(w, "begin_paint"); };
  services.draw_canvas = [](void* w, const Canvas& canvas, int32_t bitmap_width,
                            int32_t bitmap_height, int32_t dest_width, int32_t dest_height) {
    // The line holds only the sizes, so the canvas is kept beside it; a later draw replaces it.
    recording_of(w).drawn_canvas = canvas;
    add(w, "draw_canvas " + std::to_string(bitmap_width) + " " + std::to_string(bitmap_height) +
               " " + std::to_string(dest_width) + " " + std::to_string(dest_height));
  };
  services.draw_text = [](void* w, const char* text, const Rect& rect) {
    // The quotes show where the text ends and the rectangle begins, even if the text has spaces or
    // digits.
    add(w, "draw_text \"" + std::string(text) + "\" " + rect_text(rect));
  };
  services.end_paint = [](void* w) { add(w, "end_paint"); };
  services.post_quit = [](void* w, int32_t exit_code) {
    add(w, "post_quit " + std::to_string(exit_code));
  };
  return services;
}
