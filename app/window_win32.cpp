// cnn-demo on Windows: the graphical entry point, the window class, the message loop and
// the window services of the handler, all through the Win32 API.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/bank_option.h"
#include "app/handler.h"
#include "app/options.h"
#include "app/stderr_feedback.h"
#include "app/training_file_notes.h"
#include "app/window_names.h"

// windows.h defines many short macro names; it comes after every own header.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

struct Win32Window {
  HWND hwnd = nullptr;
  PAINTSTRUCT paint{};
  HDC dc = nullptr;  // between begin_paint and end_paint
};

Win32Window main_window;
App app;  // one for the life of the process

Win32Window& window_of(void* window) { return *static_cast<Win32Window*>(window); }

RECT rect_of(const Rect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

// Insert-after handle 0: the top of the z-order; no flags.
void set_window_pos(void* window, int32_t x, int32_t y, int32_t width, int32_t height) {
  SetWindowPos(window_of(window).hwnd, nullptr, x, y, width, height, 0);
}

// No callback: the timer posts WM_TIMER to the window.
void set_timer(void* window, int32_t id, int32_t period_ms) {
  SetTimer(window_of(window).hwnd, static_cast<UINT_PTR>(id), static_cast<UINT>(period_ms),
           nullptr);
}

// The handler always keeps the background: erase is false.
void invalidate_rect(void* window, const Rect& rect, bool erase) {
  const RECT r = rect_of(rect);
  InvalidateRect(window_of(window).hwnd, &r, erase ? TRUE : FALSE);
}

// The paint DC, kept for the drawing calls up to end_paint.
void begin_paint(void* window) {
  Win32Window& w = window_of(window);
  w.dc = BeginPaint(w.hwnd, &w.paint);
}

// A fresh bitmap of the canvas bytes for every paint, stretched onto the paint DC.
void draw_canvas(void* window, const Canvas& canvas, int32_t bitmap_width, int32_t bitmap_height,
                 int32_t dest_width, int32_t dest_height) {
  Win32Window& w = window_of(window);
  HBITMAP bitmap = CreateCompatibleBitmap(w.dc, bitmap_width, bitmap_height);
  SetBitmapBits(bitmap, static_cast<DWORD>(bitmap_width * bitmap_height * 4), canvas.bytes.data());
  HDC memory = CreateCompatibleDC(w.dc);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  StretchBlt(w.dc, 0, 0, dest_width, dest_height, memory, 0, 0, bitmap_width, bitmap_height,
             SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

// The whole zero-terminated text from the top left, broken between words onto further
// lines: the system font is wider than the X11 one, and a 220-pixel window's client area
// would cut "results: NAME P confidence" short on one line.
void draw_text(void* window, const char* text, const Rect& rect) {
  RECT r = rect_of(rect);
  DrawTextA(window_of(window).dc, text, -1, &r, DT_WORDBREAK);
}

// Releases the paint DC and validates the update region.
void end_paint(void* window) {
  Win32Window& w = window_of(window);
  EndPaint(w.hwnd, &w.paint);
  w.dc = nullptr;
}

void post_quit(void*, int32_t exit_code) { PostQuitMessage(exit_code); }

// Windows messages as the handler's; every one handled returns 0, the rest go to
// DefWindowProcA.
LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  main_window.hwnd = hwnd;
  switch (message) {
    case WM_CREATE:
      handle_message(app, {MessageKind::Create});
      return 0;
    case WM_DESTROY:
      handle_message(app, {MessageKind::Destroy});
      return 0;
    case WM_SIZE:
      handle_message(app, {MessageKind::Size, Key::Other, LOWORD(lparam), HIWORD(lparam)});
      return 0;
    case WM_PAINT:
      handle_message(app, {MessageKind::Paint});
      return 0;
    case WM_KEYDOWN: {
      const Key key = wparam == VK_TAB      ? Key::Tab
                      : wparam == VK_RETURN ? Key::Enter
                      : wparam == VK_SPACE  ? Key::Space
                                            : Key::Other;
      handle_message(app, {MessageKind::KeyDown, key});
      return 0;
    }
    case WM_TIMER:
      // An exception may not cross the system's frames back to the message loop: a
      // training that cannot go on (its samples not fitting in memory) ends the program.
      try {
        handle_message(app, {MessageKind::Timer});
      } catch (const std::exception& error) {
        std::fprintf(stderr, "cnn-demo: %s\n", error.what());
        MessageBoxA(hwnd, error.what(), "NeuralNetwork", MB_ICONERROR);
        std::exit(1);
      }
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wparam, lparam);
  }
}

// A Windows program has no console to speak of: the message goes to standard error (seen
// when it is redirected) and into a message box.
void report_error(const std::string& text) {
  std::fprintf(stderr, "cnn-demo: %s\n", text.c_str());
  MessageBoxA(nullptr, text.c_str(), "NeuralNetwork", MB_ICONERROR);
}

// --jobs N and --bank FILE from the command line (the C runtime's split of it); the
// window's other options belong to the Linux program. False, with the reason told, when
// the command line cannot be used.
bool apply_command_line() {
  const ParsedOptions parsed = parse_options(std::vector<std::string>(__argv + 1, __argv + __argc));
  const Options& options = parsed.options;
  std::string error = parsed.error;
  if (error.empty() && (options.help || options.headless || options.version))
    error = "this program takes only --jobs N and --bank FILE";
  if (!error.empty()) {
    report_error(error + "\n\n" + windows_usage_text());
    return false;
  }
  app.jobs = options.jobs;
  // A training file the bank refuses is said alone, without a warning about training on it.
  if (!options.bank.empty()) {
    try {
      prepare_bank_option(app, options.bank);
    } catch (const std::runtime_error& failure) {
      report_error(failure.what());
      return false;
    }
  }
  warn_about_training_file(app.file, options.bank);  // on standard error alone: no reason to stop
  return true;
}

}  // namespace

// Takes the command line, registers the class, creates and shows the window, and runs the
// message loop; the exit code is the quit message's, or 1 when the command line, the bank
// file or saving it failed.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_mode) {
  app.services = {&main_window, set_window_pos, set_timer, invalidate_rect, begin_paint,
                  draw_canvas,  draw_text,      end_paint, post_quit};
  report_on_standard_error(app);  // seen when standard error is redirected
  if (!apply_command_line()) return 1;  // after the display: a bank wraps that training

  WNDCLASSA window_class{};
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  window_class.lpszMenuName = nullptr;
  window_class.lpszClassName = WINDOW_CLASS;
  if (RegisterClassA(&window_class) == 0) {
    MessageBoxA(nullptr, "Program requires Windows NT!", "NeuralNetwork", MB_ICONERROR);
    return 0;
  }

  HWND hwnd = CreateWindowExA(0, WINDOW_CLASS, WINDOW_TITLE, WS_OVERLAPPEDWINDOW,
                              CW_USEDEFAULT, 200, CW_USEDEFAULT, 250, nullptr, nullptr, instance,
                              nullptr);
  ShowWindow(hwnd, show_mode);
  UpdateWindow(hwnd);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) != 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return app.failure.empty() ? static_cast<int>(msg.wParam) : 1;
}
