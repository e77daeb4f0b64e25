// The status line the window shows under the canvas.
#pragma once

#include <cstddef>

#include "app/app_state.h"
#include "classifier/classify.h"

constexpr std::size_t STATUS_TEXT_BYTES = 512;

// The status line into `text` (`size` bytes, truncated and zero-terminated): the loading
// line while training, then the last classification's name and confidence, or "?".
void format_status(const AppState& state, const ConfidenceTable& table, char* text,
                   std::size_t size);
