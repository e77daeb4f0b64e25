// Reads PNG files back for the tests, through libpng's simplified interface.
#pragma once

#include <filesystem>
#include <string>

#include "app/frame.h"

// The picture as 0x00RRGGBB pixels; false (with libpng's message in `error`) when the
// file is missing or no PNG.
bool read_png(const std::filesystem::path& path, Frame& frame, std::string& error);
