// What the parts of the page's module share (app/web_*.cpp, app/window_web.cpp): the one
// application the handler runs, its paint, and the installing of trained networks at the
// first timer tick. Each part keeps the buffers it hands the page to itself.
#pragma once

#include <cstdint>
#include <vector>

#include "app/handler.h"
#include "classifier/bank_file.h"

// The application behind the page's canvas element, started by web_start.
App& page_app();

// The paint a window would get once nothing else waits.
void paint_if_invalidated();

// The first timer tick with `bank` as the training, then the paint it asks for: every
// network is restored with its saved state and the generator set where the native schedule
// leaves it.
void install_at_first_tick(SavedBank bank);

// The generator's state once trained, before any Tab drew from it: what the bank file keeps.
uint32_t trained_random_state();

// Keeps `file`, a bank file made for the page, until the next one, for the page to copy:
// web_bank_size says its length. Returns its bytes.
const uint8_t* hand_out_bank_file(std::vector<uint8_t> file);
