// The window without a window: the handler gets the messages a real one would, the client
// area is drawn in memory, and every paint prints its status line.
#pragma once

#include <cstdint>

#include "app/handler.h"
#include "app/options.h"

// The client area is the size the window asks for, as an X window without a window
// manager gets it; a Windows window of that outer size has a smaller one.
constexpr int32_t HEADLESS_CLIENT_WIDTH = WINDOW_WIDTH;
constexpr int32_t HEADLESS_CLIENT_HEIGHT = WINDOW_HEIGHT;

// Create, size, paint, the first timer tick, the paint it asks for, then per key of
// `options` a key-down and a paint when one was asked for; then destroy. Writes the
// screenshot when one is asked for. The exit status: the quit code, or 1 when the
// screenshot cannot be written (message on standard error).
int run_headless(App& app, const Options& options);
