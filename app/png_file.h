// Frames as PNG files, through libpng.
#pragma once

#include <cstdio>

#include "app/frame.h"

// Writes the frame as an 8-bit RGB PNG to `file`, open for binary writing, and flushes
// it. False when libpng or the file reports an error.
bool write_png(std::FILE* file, const Frame& frame);
