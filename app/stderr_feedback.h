// What the programs tell the user on standard error, beside the window: the training
// display and the key notes. Standard output keeps only the progress and status lines.
#pragma once

#include "app/handler.h"

// Sets the app's training to the schedule with its display (in place when standard error
// alone is a terminal, a line per network otherwise) and its notes to standard error.
void report_on_standard_error(App& app);
