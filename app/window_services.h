// What the handler needs of the platform, one entry per Windows service it calls. A backend
// fills the entries with its own functions; `window` is handed back to each of them.
#pragma once

#include <cstdint>

#include "app/app_state.h"
#include "dataset/canvas.h"

struct WindowServices {
  void* window = nullptr;
  // SetWindowPos at the top of the z-order, no flags; the size is the outer window's.
  void (*set_window_pos)(void* window, int32_t x, int32_t y, int32_t width, int32_t height);
  // SetTimer without a callback: a Timer message every `period_ms`.
  void (*set_timer)(void* window, int32_t id, int32_t period_ms);
  // InvalidateRect: a Paint message follows once no other input waits.
  void (*invalidate_rect)(void* window, const Rect& rect, bool erase);
  void (*begin_paint)(void* window);
  // The bitmap_width × bitmap_height canvas stretched over (0, 0, dest_width, dest_height).
  void (*draw_canvas)(void* window, const Canvas& canvas, int32_t bitmap_width,
                      int32_t bitmap_height, int32_t dest_width, int32_t dest_height);
  // DrawTextA with format flags 0: top left of `rect`, clipped to it, opaque background.
  void (*draw_text)(void* window, const char* text, const Rect& rect);
  void (*end_paint)(void* window);
  // PostQuitMessage: the message loop ends and the process exits with `exit_code`.
  void (*post_quit)(void* window, int32_t exit_code);
};
