// The window on X11, through Xlib.
#pragma once

#include "app/handler.h"

// Opens the display named by $DISPLAY, shows the window and runs its message loop until
// the window is closed; the exit status is the quit code. Without a display, or with one
// that has no true-colour visual, says so on standard error and returns 1.
int run_x11(App& app);
